#include "tools/testhost/EditorWindow.h"

#include "tools/testhost/HostRuntime.h"
#include "tools/testhost/XWindowAccess.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace tarnwick
{
namespace
{
using Clock = std::chrono::steady_clock;

constexpr int viewAppearTimeoutMs = 10000;
constexpr int captureIntervalMs = 100;
constexpr int settleMs = 50;
constexpr int dragSteps = 8;

unsigned long toWindowId(void* nativeHandle)
{
    return (unsigned long) reinterpret_cast<uintptr_t>(nativeHandle);
}

juce::Image toImage(const WindowPixels& pixels)
{
    juce::Image image(juce::Image::RGB, pixels.width, pixels.height, false);
    juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            data.setPixelColour(x, y, juce::Colour(pixels.argb[(size_t) (y * pixels.width + x)]));
    return image;
}
} // namespace

// The DAW's editor window: the editor as its content, sized by it; the window manager's
// title bar, if there is a window manager.
class EditorWindow::TopLevel final : public juce::DocumentWindow
{
public:
    TopLevel(juce::AudioProcessorEditor* editor, const juce::String& title)
        : DocumentWindow(title, juce::Colours::black, 0)
    {
        setUsingNativeTitleBar(true);
        setContentOwned(editor, true);
        setResizable(editor->isResizable(), false);
        centreWithSize(getWidth(), getHeight());
        setVisible(true);
    }

    // The editor goes first, so that the plug-in takes its view out of a window that
    // still exists.
    ~TopLevel() override { clearContentComponent(); }

    // Only the host's commands close it.
    void closeButtonPressed() override {}

    // The window the framework's VST3 host embeds the plug-in's view into.
    unsigned long findViewWindow()
    {
        if (auto* editor = getContentComponent())
            for (auto* child : editor->getChildren())
                if (auto* embedding = dynamic_cast<juce::XEmbedComponent*>(child))
                    return embedding->getHostWindowID();
        return 0;
    }
};

EditorWindow::EditorWindow(juce::AudioPluginInstance& plugin)
    : display(std::make_unique<XWindowAccess>())
{
    requireOtherThread();
    onMessageThread(
        [&]
        {
            auto* editor = plugin.createEditorIfNeeded();
            if (editor == nullptr)
                throw std::runtime_error("the plug-in has no editor");
            window = std::make_unique<TopLevel>(editor, plugin.getName());
            auto* peer = window->getPeer();
            if (peer == nullptr)
                throw std::runtime_error("the editor's window did not reach the desktop");
            topLevelId = toWindowId(peer->getNativeHandle());
            viewId = window->findViewWindow();
            // Not a plug-in's own view: the editor is drawn into the top-level window itself.
            if (viewId == 0)
                viewId = topLevelId;
        });

    try
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(viewAppearTimeoutMs);
        for (;;)
        {
            letPluginHandleEvents();
            if (display->isViewable(topLevelId) &&
                (viewId == topLevelId || display->hasViewableChild(viewId)))
                break;
            if (Clock::now() > deadline)
                throw std::runtime_error("the plug-in's view did not appear in its window");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    catch (...)
    {
        onMessageThread([this] { window.reset(); });
        throw;
    }
}

EditorWindow::~EditorWindow()
{
    onMessageThread([this] { window.reset(); });
}

void EditorWindow::onMessageThread(std::function<void()> fn)
{
    auto& runtime = HostRuntime::get();
    try
    {
        runtime.call(fn);
    }
    catch (...)
    {
        // Whatever it made goes on the message thread too.
        runtime.call([this] { window.reset(); });
        throw;
    }
}

void EditorWindow::requireOtherThread() const
{
    if (HostRuntime::get().isMessageThread())
        throw std::logic_error("an editor is driven from a thread other than the message thread");
}

void EditorWindow::letPluginHandleEvents()
{
    // Once the server has written the events our requests caused, they wait on the plug-in's
    // connection, and every turn of the message loop polls that connection along with the
    // loop's own queue. Events the plug-in's own X calls read meanwhile (while it draws, say)
    // stay queued in its connection without waking it, so it is woken explicitly; and what
    // it does in turn (repaints, focus) takes further turns, so the loop keeps turning for a
    // while.
    auto& runtime = HostRuntime::get();
    const auto until = Clock::now() + std::chrono::milliseconds(settleMs);
    for (int round = 0; round < 2 || Clock::now() < until; ++round)
    {
        display->wakeOwnersOfChildren(viewId);
        display->sync();
        runtime.call([] {});
        runtime.call([] {});
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

PixelArea EditorWindow::viewArea(unsigned long relativeTo)
{
    return display->getArea(viewId, relativeTo);
}

juce::Rectangle<int> EditorWindow::getViewBounds()
{
    requireOtherThread();
    const auto area = viewArea(topLevelId);
    return {area.width, area.height};
}

juce::Image EditorWindow::capture(int timeoutMs)
{
    requireOtherThread();
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    WindowPixels previous;
    display->raise(topLevelId);
    for (;;)
    {
        letPluginHandleEvents();
        auto pixels = display->capture(topLevelId, viewArea(topLevelId));
        const bool settled = pixels.width > 0 && pixels == previous;
        if (settled || (Clock::now() > deadline && pixels.width > 0))
            return toImage(pixels);
        if (Clock::now() > deadline)
            throw std::runtime_error("the X server gave no pixels for the editor's window");
        previous = std::move(pixels);
        std::this_thread::sleep_for(std::chrono::milliseconds(captureIntervalMs));
    }
}

void EditorWindow::pointerTo(const PixelArea& view, int x, int y)
{
    display->movePointer(view.x + x, view.y + y);
    letPluginHandleEvents();
}

PixelArea EditorWindow::pressAt(int x, int y)
{
    requireOtherThread();
    const auto view = viewArea(0);
    if (x < 0 || y < 0 || x >= view.width || y >= view.height)
        throw std::invalid_argument("a press outside the editor's view");
    display->raise(topLevelId);
    pointerTo(view, x, y);
    display->pressButton(1);
    letPluginHandleEvents();
    return view;
}

void EditorWindow::release()
{
    display->releaseButton(1);
    letPluginHandleEvents();
}

void EditorWindow::click(int x, int y)
{
    pressAt(x, y);
    release();
}

void EditorWindow::drag(int x, int y, int dx, int dy)
{
    const auto view = pressAt(x, y);
    for (int step = 1; step <= dragSteps; ++step)
        pointerTo(view, x + dx * step / dragSteps, y + dy * step / dragSteps);
    release();
}

} // namespace tarnwick
