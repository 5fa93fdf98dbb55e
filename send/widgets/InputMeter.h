#pragma once

#include "send/widgets/FilmstripMeter.h"

namespace tarnwick
{

/** Level meter: -60 to 0 dB on the 129 frames "GATE_00000_png" to "GATE_00128_png", drawn
    stretched over the meter, with no background of its own. Message thread only. */
class InputMeter : public FilmstripMeter
{
public:
    /** Frames come from the given module's resource lookup. */
    explicit InputMeter(ResourceLookup lookup);
    ~InputMeter() override;

    /** Shows a level in dB; true when the drawn frame changed, in which case the whole meter is
        repainted. */
    bool setLevelDb(float levelDb);

    void paint(juce::Graphics&) override;

    /** trunc((dB + 60) / 60 * 128) of the level limited to -60..0 dB; a value that is not a
        number counts as silence. */
    static int frameForLevel(float levelDb);

    /** A linear level in dB for the meter: 20 log10, raised to the meter's floor; silence (0 or
        below) is the floor. */
    static float dbForLevel(float linear);

    static constexpr int lastFrame = 128;
    static constexpr float minDb = -60.0f;
    static constexpr float maxDb = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(InputMeter)
};

} // namespace tarnwick
