/*
 * Skins Receiver sliders and toggle buttons from filmstrips and images, choosing by component
 * name. Each chooser answers nullopt for names it does not handle. The images are loaded by the
 * chooser branch that needs them, just before use.
 */
#include "receiver/ui/CustomLookAndFeel.h"

#include "resources/ReceiverVornResources.h"
#include "send/widgets/FrameRules.h"

namespace tarnwick::vorn::receiver
{

// Uses the bundled resource table; the other constructor accepts any table.
CustomLookAndFeel::CustomLookAndFeel() : CustomLookAndFeel(BinaryData::table) {}

CustomLookAndFeel::CustomLookAndFeel(const ResourceTable& table)
    : FilmstripLookAndFeel(table, {.fonts = Fonts::fromTypeface,
                                   .menus = Menus::flat,
                                   .comboBoxes = ComboBoxes::flatWithArrow,
                                   .compactComboBoxes = true})
{
}

CustomLookAndFeel::~CustomLookAndFeel() = default;

std::optional<FilmstripLookAndFeel::FrameChoice>
CustomLookAndFeel::chooseRotaryFrame(juce::Slider& slider, float proportion)
{
    if (nameIs(slider, "BigKnob"))
        return FrameChoice{&mediumKnobFrames, frames::rounded(proportion, 128)};

    // Small and carve knobs share one filmstrip. ReceiveKnob uses the same filmstrip but picks its
    // frame through fourPosition.
    if (nameIs(slider, "SmallKnob") || nameIs(slider, "CarveKnob"))
        return FrameChoice{&smallKnobFrames, frames::rounded(proportion, 128)};

    if (nameIs(slider, "ReceiveKnob"))
        return FrameChoice{&smallKnobFrames, frames::fourPosition(proportion)};

    return std::nullopt;
}

std::optional<FilmstripLookAndFeel::FrameChoice>
CustomLookAndFeel::chooseLinearFrame(juce::Slider& slider)
{
    // Follows the slider's position, so the parameter's skew shapes the travel.
    if (nameIs(slider, "Threshold"))
        return FrameChoice{
            &gateKnobFrames,
            frames::proportional((float) slider.valueToProportionOfLength(slider.getValue()))};

    return std::nullopt;
}

std::optional<int> CustomLookAndFeel::trackWidthFor(const juce::Slider& slider) const
{
    // Only the threshold slider gets a track width of its own, 36; any other slider gets none.
    return nameIs(slider, "Threshold") ? std::optional<int>(36) : std::nullopt;
}

const juce::Image* CustomLookAndFeel::chooseToggleImage(const juce::ToggleButton& button)
{
    const bool on = button.getToggleState();

    // An active sync button shows, through the psyncJoined property that the editor sets, whether
    // audio has been seen. When off, it falls through to the plain button images below.
    if (on && nameIs(button, "SyncButton"))
    {
        loadSyncImages();
        const bool joined = button.getProperties().getWithDefault("psyncJoined", false);
        return joined ? syncOnImage.get() : syncActiveImage.get();
    }

    // The meter switch has its own on and off pair, whatever its state.
    if (nameIs(button, "MeterSwitch"))
    {
        loadSwitchImages();
        return on ? switchOnImage.get() : switchOffImage.get();
    }

    loadButtonImages();
    return on ? buttonOnImage.get() : buttonOffImage.get();
}

void CustomLookAndFeel::loadButtonImages()
{
    loadImage(buttonOnImage, "ButtonON_png");
    loadImage(buttonOffImage, "ButtonOFF_png");
}

void CustomLookAndFeel::loadSyncImages()
{
    loadImage(syncOnImage, "SyncButtonON_png");
    loadImage(syncActiveImage, "SyncButtonACT_png");
}

void CustomLookAndFeel::loadSwitchImages()
{
    loadImage(switchOnImage, "SwitchONTWO_png");
    loadImage(switchOffImage, "SwitchOFF_png");
}

} // namespace tarnwick::vorn::receiver
