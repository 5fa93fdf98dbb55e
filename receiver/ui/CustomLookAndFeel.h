#pragma once

#include "send/widgets/FilmstripLookAndFeel.h"

namespace tarnwick::vorn::receiver
{

/** Look-and-feel of the Receiver VORN editor: fonts made from the typeface it keeps; knobs
    "BigKnob", "SmallKnob", "CarveKnob" and the four-position "ReceiveKnob"; the "Threshold"
    slider following its proportional position over a 36-pixel track; "MeterSwitch" as a switch,
    "SyncButton" with the sync images while on ("psyncJoined" picks joined or waiting); compact
    combo boxes ("tkCompactCombo"). */
class CustomLookAndFeel : public FilmstripLookAndFeel
{
public:
    /** Draws from this module's resource table. */
    CustomLookAndFeel();
    /** Draws from the given table (another module's, or a reduced one). */
    explicit CustomLookAndFeel(const ResourceTable& table);
    ~CustomLookAndFeel() override;

private:
    std::optional<FrameChoice> chooseRotaryFrame(juce::Slider&, float proportion) override;
    std::optional<FrameChoice> chooseLinearFrame(juce::Slider&) override;
    const juce::Image* chooseToggleImage(const juce::ToggleButton&) override;
    std::optional<int> trackWidthFor(const juce::Slider&) const override;

    void loadButtonImages();
    void loadSyncImages();
    void loadSwitchImages();

    Filmstrip mediumKnobFrames{"mediumKnob_", 5, 0, 128};
    Filmstrip smallKnobFrames{"smallKnob_", 5, 0, 128};
    Filmstrip gateKnobFrames{"GATE_knob_", 5, 0, 128};
    ImageSlot buttonOnImage, buttonOffImage, syncOnImage, syncActiveImage, switchOnImage,
        switchOffImage;
};

} // namespace tarnwick::vorn::receiver
