// The editor part of HostedPlugin: a thin layer over EditorWindow.
#include "tools/testhost/EditorWindow.h"
#include "tools/testhost/HostedPlugin.h"

#include <stdexcept>

namespace tarnwick
{
namespace
{
// Turns a missing editor into a runtime_error for each call that needs one open; closeEditor does
// not use it.
EditorWindow& require(const std::unique_ptr<EditorWindow>& editor)
{
    if (editor == nullptr)
        throw std::runtime_error("no editor is open");
    return *editor;
}
} // namespace

void HostedPlugin::openEditor()
{
    // Only creates a window when none exists, so opening twice keeps the first.
    if (editor == nullptr)
        editor = std::make_unique<EditorWindow>(*instance);
}

void HostedPlugin::closeEditor()
{
    // Destroying the window closes it; with no editor open this does nothing.
    editor.reset();
}

juce::Rectangle<int> HostedPlugin::getEditorBounds() const
{
    return require(editor).getViewBounds();
}

juce::Image HostedPlugin::captureEditor(int timeoutMs) const
{
    return require(editor).capture(timeoutMs);
}

void HostedPlugin::saveEditorScreenshot(const juce::File& png) const
{
    const auto image = captureEditor();
    // Deleted first because FileOutputStream writes after any existing content, which would
    // corrupt the new PNG.
    png.deleteFile();
    juce::FileOutputStream stream(png);
    if (!stream.openedOk() || !juce::PNGImageFormat().writeImageToStream(image, stream))
        throw std::runtime_error(("cannot write " + png.getFullPathName()).toStdString());
}

void HostedPlugin::clickEditor(int x, int y)
{
    require(editor).click(x, y);
}

void HostedPlugin::dragEditor(int x, int y, int dx, int dy)
{
    require(editor).drag(x, y, dx, dy);
}

} // namespace tarnwick
