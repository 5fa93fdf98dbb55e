/*
 * Specialises the filmstrip look-and-feel for the base Send: the slider named "Gate" takes its
 * frame from its dB value and gets a 40-pixel track, every toggle button takes the on or off
 * send-button image by its state, and everything else falls back to the base class.
 */
#include "send-base/ui/CustomLookAndFeel.h"

#include "resources/SendBaseResources.h"
#include "send/widgets/FrameRules.h"

namespace tarnwick::base::send
{

CustomLookAndFeel::CustomLookAndFeel() : CustomLookAndFeel(BinaryData::table) {}

CustomLookAndFeel::CustomLookAndFeel(const ResourceTable& table)
    : FilmstripLookAndFeel(table, {.fonts = Fonts::byName,
                                   .menus = Menus::framework,
                                   .comboBoxes = ComboBoxes::framework,
                                   .compactComboBoxes = false})
{
}

CustomLookAndFeel::~CustomLookAndFeel() = default;

std::optional<FilmstripLookAndFeel::FrameChoice>
CustomLookAndFeel::chooseLinearFrame(juce::Slider& slider)
{
    // Matches the name the editor's setupSlider gives the gate slider.
    if (nameIs(slider, "Gate"))
        return FrameChoice{&gateKnobFrames, frames::gateFromDb((float) slider.getValue())};

    return std::nullopt;
}

std::optional<int> CustomLookAndFeel::trackWidthFor(const juce::Slider& slider) const
{
    return nameIs(slider, "Gate") ? std::optional<int>(40) : std::nullopt;
}

const juce::Image* CustomLookAndFeel::chooseToggleImage(const juce::ToggleButton& button)
{
    // Called on every toggle draw, whatever the button's name.
    loadSendButtonImages();
    return button.getToggleState() ? sendButtonOnImage.get() : sendButtonOffImage.get();
}

void CustomLookAndFeel::loadSendButtonImages()
{
    loadImage(sendButtonOnImage, "sendButtonOnv2_png");
    loadImage(sendButtonOffImage, "sendButtonOffv2_png");
}

} // namespace tarnwick::base::send
