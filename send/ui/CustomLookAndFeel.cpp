/*
 * Sets up the shared filmstrip look-and-feel for this editor and supplies its name-based choices.
 * Rotary sliders named BigKnob, SmallKnob or SendKnob and the linear slider named Gate each get a
 * frame from a filmstrip, and Gate also gets a fixed-width track. Toggles get one of two image
 * pairs, loaded through the base class's resource table when the toggle is drawn. Any other slider
 * name falls back to the base class.
 */
#include "send/ui/CustomLookAndFeel.h"

#include "resources/SendVornResources.h"
#include "send/widgets/FrameRules.h"

namespace tarnwick::vorn::send
{

CustomLookAndFeel::CustomLookAndFeel() : CustomLookAndFeel(BinaryData::table) {}

// Because compactComboBoxes is false, the "tkCompactCombo" property is never consulted, so every
// combo box gets the arrow zone. Fonts ask for Montserrat by name and find the typeface the base
// constructor registers.
CustomLookAndFeel::CustomLookAndFeel(const ResourceTable& table)
    : FilmstripLookAndFeel(table, {.fonts = Fonts::byName,
                                   .menus = Menus::flat,
                                   .comboBoxes = ComboBoxes::flatWithArrow,
                                   .compactComboBoxes = false})
{
}

CustomLookAndFeel::~CustomLookAndFeel() = default;

std::optional<FilmstripLookAndFeel::FrameChoice>
CustomLookAndFeel::chooseRotaryFrame(juce::Slider& slider, float proportion)
{
    if (nameIs(slider, "BigKnob"))
        return FrameChoice{&mediumKnobFrames, frames::rounded(proportion, 128)};

    if (nameIs(slider, "SmallKnob"))
        return FrameChoice{&smallKnobFrames, frames::rounded(proportion, 128)};

    if (nameIs(slider, "SendKnob"))
        return FrameChoice{&smallKnobFrames, frames::fourPosition(proportion)};

    return std::nullopt;
}

std::optional<FilmstripLookAndFeel::FrameChoice>
CustomLookAndFeel::chooseLinearFrame(juce::Slider& slider)
{
    if (nameIs(slider, "Gate"))
        return FrameChoice{&gateKnobFrames, frames::gateFromDb((float) slider.getValue())};

    return std::nullopt;
}

std::optional<int> CustomLookAndFeel::trackWidthFor(const juce::Slider& slider) const
{
    return nameIs(slider, "Gate") ? std::optional<int>(36) : std::nullopt;
}

const juce::Image* CustomLookAndFeel::chooseToggleImage(const juce::ToggleButton& button)
{
    if (nameContains(button, "Switch"))
    {
        loadSwitchImages();
        // The processing-order switch reads the other way round: on while its parameter is off.
        const bool on = button.getToggleState() != nameIs(button, "DirectionSwitch");
        return on ? switchOnImage.get() : switchOffImage.get();
    }

    loadButtonImages();
    return button.getToggleState() ? buttonOnImage.get() : buttonOffImage.get();
}

void CustomLookAndFeel::loadButtonImages()
{
    loadImage(buttonOnImage, "ButtonON_png");
    loadImage(buttonOffImage, "ButtonOFF_png");
}

void CustomLookAndFeel::loadSwitchImages()
{
    loadImage(switchOnImage, "SwitchONTWO_png");
    loadImage(switchOffImage, "SwitchOFF_png");
}

} // namespace tarnwick::vorn::send
