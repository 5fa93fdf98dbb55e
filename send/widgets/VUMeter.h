#pragma once

#include "send/widgets/FilmstripMeter.h"

namespace tarnwick
{

/** Gain-reduction meter: 0 to 22 dB on the 86 frames "vu_0000_png" to "vu_0085_png" through a
    non-linear scale, drawn stretched over a grey background. Message thread only. */
class VUMeter : public FilmstripMeter
{
public:
    /** Frames come from the given module's resource lookup. */
    explicit VUMeter(ResourceLookup lookup);
    ~VUMeter() override;

    /** Shows a gain reduction in dB (its sign is ignored); true when the drawn frame changed,
        in which case the whole meter is repainted. */
    bool setReductionDb(float reductionDb);

    void paint(juce::Graphics&) override;

    /** The frame for a reduction: the scale's points interpolated, rounded half away from zero.
        A value that is not a number counts as no reduction. */
    static int frameForReduction(float reductionDb);

    static constexpr int lastFrame = 85;
    static constexpr juce::uint32 backgroundColour = 0xff353335;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VUMeter)
};

} // namespace tarnwick
