#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tarnwick
{

class XWindowAccess;
struct PixelArea;

// A hosted plug-in's editor shown the way a Linux DAW shows it: the editor the framework's
// VST3 host makes around the plug-in's view, in a top-level window on the desktop, so the
// plug-in embeds its own X11 window into a real one and lives on the host's run loop.
// Screenshots are the pixels the X server holds, and clicks and drags are real pointer
// events that the server delivers to the plug-in's own window.
//
// Coordinates are pixels of the plug-in's view, from its top-left corner, as screenshots
// show them. The window is made and destroyed on the host's message thread; every other
// call must come from another thread, since the plug-in needs the message loop to draw and
// to handle input meanwhile. Needs a live HostRuntime and an X display; failures throw
// std::runtime_error (std::invalid_argument for bad calls).
class EditorWindow
{
public:
    // Opens the plug-in's editor and returns once its view is on screen.
    explicit EditorWindow(juce::AudioPluginInstance& plugin);
    ~EditorWindow();

    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    // The plug-in view's size in pixels, at 0, 0.
    juce::Rectangle<int> getViewBounds();

    // The view's pixels, read back from the top-level window once two reads a moment apart
    // agree, or the last read when the view is still changing at the timeout.
    juce::Image capture(int timeoutMs = 3000);

    // A left click, and a drag with the left button held from (x, y) to (x + dx, y + dy);
    // the drag may end outside the view. Both let the message loop run for a while after the
    // server has sent the events, time the plug-in normally needs to handle them; callers
    // that check an effect poll for it.
    void click(int x, int y);
    void drag(int x, int y, int dx, int dy);

private:
    class TopLevel;

    void onMessageThread(std::function<void()> fn);
    void requireOtherThread() const;
    void letPluginHandleEvents();
    PixelArea viewArea(unsigned long relativeTo);
    void pointerTo(const PixelArea& view, int x, int y);
    // Presses the left button at a point of the view; returns the view's area on the root.
    PixelArea pressAt(int x, int y);
    void release();

    std::unique_ptr<XWindowAccess> display;
    std::unique_ptr<TopLevel> window; // only touched on the message thread
    unsigned long topLevelId = 0;
    unsigned long viewId = 0; // the window the plug-in's view is embedded into
};

} // namespace tarnwick
