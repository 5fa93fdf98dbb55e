#pragma once

#include "send/widgets/FilmstripLookAndFeel.h"

namespace tarnwick::vorn::send
{

/** Look-and-feel of the Send VORN editor: filmstrip knobs "BigKnob", "SmallKnob" and
    "SendKnob", the "Gate" slider over a 36-pixel track, image buttons, switches for names
    containing "Switch" ("DirectionSwitch" inverted) and the flat dark combo box and menu. */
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
    void loadSwitchImages();

    Filmstrip mediumKnobFrames{"mediumKnob_", 5, 0, 128};
    Filmstrip smallKnobFrames{"smallKnob_", 5, 0, 128};
    Filmstrip gateKnobFrames{"GATE_knob_", 5, 0, 128};
    ImageSlot buttonOnImage, buttonOffImage, switchOnImage, switchOffImage;
};

} // namespace tarnwick::vorn::send
