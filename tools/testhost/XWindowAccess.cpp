// Kept apart from the framework's headers: Xlib's macros (None, Bool, Status) clash with them.
#include "tools/testhost/XWindowAccess.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace tarnwick
{

struct XWindowAccess::Connection
{
    Display* display = nullptr;
    Atom wakeAtom = 0;

    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
};

namespace
{
// The bit position and width of a colour mask, to scale any TrueColor channel to 8 bits.
struct Channel
{
    int shift = 0;
    unsigned long max = 0;

    explicit Channel(unsigned long mask)
    {
        if (mask == 0)
            return;
        while ((mask & 1) == 0)
        {
            mask >>= 1;
            ++shift;
        }
        max = mask;
    }

    uint32_t toByte(unsigned long pixel) const
    {
        return max == 0 ? 0 : (uint32_t) (((pixel >> shift) & max) * 255 / max);
    }
};
} // namespace

XWindowAccess::XWindowAccess() : connection(std::make_unique<Connection>())
{
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
        throw std::runtime_error("an editor needs an X display, and DISPLAY is not set");
    connection->display = XOpenDisplay(nullptr);
    if (connection->display == nullptr)
        throw std::runtime_error(std::string("cannot open the X display ") + name);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(connection->display, &event, &error, &major, &minor))
        throw std::runtime_error("the X server has no XTest extension");
}

XWindowAccess::~XWindowAccess() = default;

PixelArea XWindowAccess::getArea(unsigned long window, unsigned long ancestor)
{
    auto* display = connection->display;
    PixelArea area;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0)
        throw std::runtime_error("the X window " + std::to_string(window) + " is gone");
    area.width = attributes.width;
    area.height = attributes.height;

    Window child = 0;
    const Window target = ancestor != 0 ? ancestor : DefaultRootWindow(display);
    if (!XTranslateCoordinates(display, window, target, 0, 0, &area.x, &area.y, &child))
        throw std::runtime_error("the X windows lie on different screens");
    return area;
}

bool XWindowAccess::isViewable(unsigned long window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(connection->display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

std::vector<unsigned long> XWindowAccess::children(unsigned long window)
{
    Window root = 0, parent = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    std::vector<unsigned long> result;
    if (XQueryTree(connection->display, window, &root, &parent, &list, &count) == 0)
        return result;
    result.assign(list, list + count);
    if (list != nullptr)
        XFree(list);
    return result;
}

bool XWindowAccess::hasViewableChild(unsigned long window)
{
    for (const auto child : children(window))
        if (isViewable(child))
            return true;
    return false;
}

void XWindowAccess::wakeOwnersOfChildren(unsigned long window)
{
    auto* display = connection->display;
    if (connection->wakeAtom == 0)
        connection->wakeAtom = XInternAtom(display, "TARNWICK_TESTHOST_WAKE", False);
    for (const auto child : children(window))
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = child;
        event.xclient.message_type = connection->wakeAtom;
        event.xclient.format = 32;
        // With no event mask the server sends it to the client that made the window.
        XSendEvent(display, child, False, NoEventMask, &event);
    }
    XFlush(display);
}

WindowPixels XWindowAccess::capture(unsigned long window, const PixelArea& area)
{
    WindowPixels pixels;
    if (area.width <= 0 || area.height <= 0 || !isViewable(window))
        return pixels;

    // Errors (a window unmapped meanwhile) go to the process's logging handler; the
    // image is then null.
    XImage* image =
        XGetImage(connection->display, window, area.x, area.y, (unsigned int) area.width,
                  (unsigned int) area.height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;

    const Channel red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
    pixels.width = area.width;
    pixels.height = area.height;
    pixels.argb.reserve((size_t) area.width * (size_t) area.height);
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
        {
            const unsigned long pixel = XGetPixel(image, x, y);
            pixels.argb.push_back(0xff000000u | red.toByte(pixel) << 16 | green.toByte(pixel) << 8 |
                                  blue.toByte(pixel));
        }
    XDestroyImage(image);
    return pixels;
}

void XWindowAccess::raise(unsigned long window)
{
    XRaiseWindow(connection->display, window);
    XFlush(connection->display);
}

void XWindowAccess::movePointer(int rootX, int rootY)
{
    XTestFakeMotionEvent(connection->display, -1, rootX, rootY, CurrentTime);
    XFlush(connection->display);
}

void XWindowAccess::pressButton(int button)
{
    XTestFakeButtonEvent(connection->display, (unsigned int) button, True, CurrentTime);
    XFlush(connection->display);
}

void XWindowAccess::releaseButton(int button)
{
    XTestFakeButtonEvent(connection->display, (unsigned int) button, False, CurrentTime);
    XFlush(connection->display);
}

void XWindowAccess::sync()
{
    // The server handles requests in turn and, between turns, writes what it has for each
    // client. The reply to the first sync comes with the events our requests caused, which
    // other clients may receive a moment after us; the second reply is written only after
    // that batch has gone out.
    XSync(connection->display, False);
    XSync(connection->display, False);
}

} // namespace tarnwick
