/*
 * The same background, renderer and look-and-feel helpers as the editor-parts set, with the
 * background kept in an EditorBackground object that holds its lookup, resource name and decoded
 * image. paint calls load first, so the image is fetched on demand. resourceName is stored only as
 * a pointer.
 */
#include "send/widgets/EditorSupport.h"

namespace tarnwick
{

EditorBackground::EditorBackground(ResourceLookup l, const char* name, Undecodable undecodable)
    : lookup(l), resourceName(name), whenUndecodable(undecodable)
{
}

void EditorBackground::load()
{
    if (image != nullptr)
        return;

    // If the lookup or decoding throws, image stays null, so the next paint fills the background
    // and tries again.
    try
    {
        int size = 0;
        const char* data = lookup(resourceName, size);
        if (data == nullptr)
            return; // looked up again at the next paint

        image = std::make_unique<juce::Image>(
            size >= 5 ? juce::ImageFileFormat::loadFrom(data, (size_t) size) : juce::Image());
    }
    catch (const std::exception&)
    {
    }
}

void EditorBackground::paint(juce::Graphics& g, const juce::Component& editor)
{
    load();
    if (image != nullptr && image->isValid())
        g.drawImage(*image, editor.getLocalBounds().toFloat(),
                    juce::RectanglePlacement::stretchToFit);
    else if (image == nullptr || whenUndecodable == Undecodable::fill)
        g.fillAll(editor.getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

void useSoftwareRenderer(juce::Component& editor)
{
    if (auto* peer = editor.getPeer())
        peer->setCurrentRenderingEngine(0);
}

void flushPendingRepaints(juce::Component& editor)
{
    if (auto* peer = editor.getPeer())
        peer->performAnyPendingRepaintsNow();
}

// lookAndFeel is deleted when this parameter goes out of scope at the end, after no child or
// default refers to it any more.
void releaseLookAndFeel(juce::Component& editor, std::unique_ptr<juce::LookAndFeel> lookAndFeel)
{
    juce::PopupMenu::dismissAllActiveMenus();
    for (auto* child : editor.getChildren())
        if (&child->getLookAndFeel() == lookAndFeel.get())
            child->setLookAndFeel(nullptr);
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

} // namespace tarnwick
