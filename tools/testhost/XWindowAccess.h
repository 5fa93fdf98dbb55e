#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tarnwick
{

// An area in pixels.
struct PixelArea
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Pixels read back from the X server, row by row, as 0xAARRGGBB with alpha 0xff.
struct WindowPixels
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;

    bool operator==(const WindowPixels&) const = default;
};

// A connection of its own to the X server of DISPLAY, for what a test does from outside a
// window: reading back the pixels the server holds for it, and sending real pointer input
// through the XTest extension, which the server delivers to whichever window lies under the
// pointer, exactly as a user's mouse would. Windows are X window IDs. Not thread-safe: use
// one object from one thread. Kept apart from the framework's headers, whose names clash
// with Xlib's macros.
class XWindowAccess
{
public:
    // Throws std::runtime_error when there is no display or it lacks the XTest extension.
    XWindowAccess();
    ~XWindowAccess();

    XWindowAccess(const XWindowAccess&) = delete;
    XWindowAccess& operator=(const XWindowAccess&) = delete;

    // The window's area: its position relative to `ancestor` (the root window when 0) and
    // its size.
    PixelArea getArea(unsigned long window, unsigned long ancestor = 0);

    // Whether the window and a child of it are mapped and viewable.
    bool isViewable(unsigned long window);
    bool hasViewableChild(unsigned long window);

    // The pixels of an area of a viewable window, child windows of the same depth included;
    // nothing (width 0) when the server cannot give them, for example before the window is
    // mapped.
    WindowPixels capture(unsigned long window, const PixelArea& area);

    // Puts the window above its siblings, so that nothing covers it.
    void raise(unsigned long window);

    // Pointer input at a position on the root window. Button 1 is the left button.
    void movePointer(int rootX, int rootY);
    void pressButton(int button);
    void releaseButton(int button);

    // Sends an event that means nothing to the clients owning the window's children. A
    // client reads every event the server has sent it so far when it wakes for this one,
    // including those an earlier read left queued in its connection without waking it.
    void wakeOwnersOfChildren(unsigned long window);

    // Returns once the server has handled every request so far and has written the
    // events they caused to their clients' connections.
    void sync();

private:
    std::vector<unsigned long> children(unsigned long window);

    struct Connection;
    std::unique_ptr<Connection> connection;
};

} // namespace tarnwick
