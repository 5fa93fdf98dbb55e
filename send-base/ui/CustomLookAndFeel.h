#pragma once

#include "send/widgets/FilmstripLookAndFeel.h"

namespace tarnwick::base::send
{

/** Look-and-feel of the base Send editor: the "Gate" filmstrip slider over a 40-pixel track,
    every toggle button drawn with the bus selector's images, Montserrat for text; knobs, combo
    boxes and menus are the framework's. */
class CustomLookAndFeel : public FilmstripLookAndFeel
{
public:
    /** Draws from this module's resource table. */
    CustomLookAndFeel();
    /** Draws from the given table (another module's, or a reduced one). */
    explicit CustomLookAndFeel(const ResourceTable& table);
    ~CustomLookAndFeel() override;

private:
    std::optional<FrameChoice> chooseLinearFrame(juce::Slider&) override;
    const juce::Image* chooseToggleImage(const juce::ToggleButton&) override;
    std::optional<int> trackWidthFor(const juce::Slider&) const override;

    void loadSendButtonImages();

    Filmstrip gateKnobFrames{"GATE_knob_", 5, 0, 128};
    ImageSlot sendButtonOnImage, sendButtonOffImage;
};

} // namespace tarnwick::base::send
