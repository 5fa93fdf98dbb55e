/*
 * Free helpers that an editor calls to set up its knobs, toggles and labels with one
 * look-and-feel, to paint a background decoded on demand, and to adjust its window. Each setup
 * helper ends by making the control a visible child of the editor. releaseLookAndFeel takes the
 * look-and-feel off those children again before it is destroyed.
 */
#include "send/widgets/EditorParts.h"

namespace tarnwick::editorParts
{

void setValueBoxColours(juce::Slider& slider)
{
    slider.setColour(juce::Slider::textBoxOutlineColourId, juce::Colour(0x00000000));
    slider.setColour(juce::Slider::textBoxBackgroundColourId, juce::Colour(0xff1a1a1a));
}

void setupKnob(juce::Component& editor, juce::Slider& slider, const char* name, int textBoxWidth,
               const juce::String& suffix, juce::LookAndFeel* lookAndFeel)
{
    slider.setSliderStyle(juce::Slider::RotaryVerticalDrag);
    slider.setName(name);
    // The value box is 18 pixels high, and false leaves it editable.
    slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, textBoxWidth, 18);
    setValueBoxColours(slider);
    if (suffix.isNotEmpty())
        slider.setTextValueSuffix(suffix);
    slider.setLookAndFeel(lookAndFeel);
    editor.addAndMakeVisible(slider);
}

void setupToggle(juce::Component& editor, juce::ToggleButton& toggle, const juce::String& name,
                 juce::LookAndFeel* lookAndFeel)
{
    toggle.setName(name);
    toggle.setClickingTogglesState(true);
    toggle.setLookAndFeel(lookAndFeel);
    editor.addAndMakeVisible(toggle);
}

void setupLabel(juce::Component& editor, juce::Label& label, const juce::String& text,
                juce::LookAndFeel* lookAndFeel)
{
    label.setText(text, juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centred);
    label.setLookAndFeel(lookAndFeel);
    editor.addAndMakeVisible(label);
}

void paintBackground(juce::Graphics& g, juce::Component& editor,
                     std::unique_ptr<juce::Image>& image, ResourceLookup lookup, const char* name,
                     bool fillWhenUndecodable)
{
    // Only a null image is looked up. Once any image is stored, even an invalid one, later paints
    // skip the lookup.
    if (image == nullptr)
    {
        // size is read only when the lookup returns data. Under 5 bytes nothing is decoded, and an
        // empty, invalid image is stored instead.
        int size = 0;
        // Missing: looked up again at the next paint.
        if (const char* data = lookup(name, size); data != nullptr)
            image = std::make_unique<juce::Image>(
                size >= 5 ? juce::ImageFileFormat::loadFrom(data, (size_t) size) : juce::Image());
    }

    // A resource that is found but does not decode, with fillWhenUndecodable false, matches
    // neither branch, so nothing is painted here.
    if (image != nullptr && image->isValid())
        g.drawImage(*image, editor.getLocalBounds().toFloat(),
                    juce::RectanglePlacement::stretchToFit);
    else if (image == nullptr || fillWhenUndecodable)
        g.fillAll(editor.getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

void useSoftwareRenderer(juce::Component& editor)
{
    if (auto* peer = editor.getPeer())
        peer->setCurrentRenderingEngine(0);
}

void flushRepaints(juce::Component& editor)
{
    if (auto* peer = editor.getPeer())
        peer->performAnyPendingRepaintsNow();
}

void releaseLookAndFeel(juce::Component& editor, const juce::LookAndFeel* lookAndFeel)
{
    juce::PopupMenu::dismissAllActiveMenus();
    // getLookAndFeel also reports an inherited look-and-feel, so children that only inherit it
    // from the editor match too. Only direct children are visited.
    for (auto* child : editor.getChildren())
        if (&child->getLookAndFeel() == lookAndFeel)
            child->setLookAndFeel(nullptr);
    // The default is reset whatever it was before.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

} // namespace tarnwick::editorParts
