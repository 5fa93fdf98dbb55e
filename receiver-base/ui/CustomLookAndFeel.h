#pragma once

#include "send/widgets/FilmstripLookAndFeel.h"

namespace tarnwick::base::receiver
{

/** Look-and-feel of the base Receiver editor: knobs "Amount", "Attack" and "Release" stepping
    over their filmstrips (other rotary sliders are not drawn), the "Threshold" fader drawn over
    its scale at fixed sizes, receive-channel buttons (names containing "Receiver"), the sync
    toggle (names containing "Sync"), switches with a caption for every other toggle, compact
    combo boxes and a flat menu without separator lines. */
class CustomLookAndFeel : public FilmstripLookAndFeel
{
public:
    /** Draws from this module's resource table. */
    CustomLookAndFeel();
    /** Draws from the given table (another module's, or a reduced one). */
    explicit CustomLookAndFeel(const ResourceTable& table);
    ~CustomLookAndFeel() override;

    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                          juce::Slider&) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                          bool shouldDrawButtonAsDown) override;

    /** Height of the caption strip under a switch. */
    static constexpr int captionHeight = 20;

private:
    std::optional<FrameChoice> chooseRotaryFrame(juce::Slider&, float proportion) override;
    void drawUnknownRotarySlider(juce::Graphics&, int, int, int, int, float, float, float,
                                 juce::Slider&) override;

    void drawThreshold(juce::Graphics&, int x, int y, int width, juce::Slider&);

    void loadThresholdScale();
    void loadSwitchImages();
    void loadReceiverButtonImages();
    void loadSyncImages();

    // Slot i of the three knobs holds frame i + 1; frame 0 is never shown.
    Filmstrip amountFrames{"amount_", 4, 1, 256};
    Filmstrip attackFrames{"attack_", 4, 1, 128};
    Filmstrip releaseFrames{"release_", 4, 1, 128};
    Filmstrip thresholdFrames{"threshold_", 4, 0, 128};
    ImageSlot thresholdScaleImage, switchOnImage, switchOffImage, receiverButtonOnImage,
        receiverButtonOffImage, syncOnImage, syncOffImage, syncActiveImage;
};

} // namespace tarnwick::base::receiver
