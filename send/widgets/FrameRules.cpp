/*
 * Turns a control value into a filmstrip frame index by scaling, rounding or truncating, and
 * clamping. NaN becomes 0 first, so it picks the lowest frame.
 */
#include "send/widgets/FrameRules.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::frames
{

namespace
{
float finiteOrZero(float x)
{
    // Only NaN is replaced. Infinities pass through and are caught by the clamps that follow each
    // use.
    return std::isnan(x) ? 0.0f : x;
}
} // namespace

int rounded(float proportion, int lastFrame)
{
    const auto scaled = std::round(finiteOrZero(proportion) * (float) lastFrame);
    return (int) std::clamp(scaled, 0.0f, (float) lastFrame);
}

int fourPosition(float proportion)
{
    constexpr int positions[] = {19, 43, 85, 107};
    // rounded keeps the index within 0..3, so the table is never read out of range. Example: 0.5
    // gives round(1.5) = 2, which is frame 85.
    return positions[rounded(proportion, 3)];
}

int gateFromDb(float valueDb)
{
    const auto q = (finiteOrZero(valueDb + 60.0f)) / 60.0f;

    // Catches levels below -60 dB, where q is negative, and -infinity.
    if (!(q >= 0.0f))
        return 0;

    return std::clamp((int) (std::min(q, 1.0f) * 128.0f), 0, 128);
}

int proportional(float proportion)
{
    const auto scaled = finiteOrZero(proportion) * 128.0f;
    return (int) std::clamp(scaled, 0.0f, 128.0f);
}

int quantised(float proportion, int steps, int lastSlot)
{
    const auto step =
        (int) std::clamp(finiteOrZero(proportion) * (float) steps, 0.0f, (float) steps);
    // Example: proportion 0.5, 4 steps, lastSlot 10 gives step 2, then slot trunc(20 / 4) = 5.
    const auto slot = (int) ((float) (step * lastSlot) / (float) steps);
    return std::clamp(slot, 0, lastSlot);
}

} // namespace tarnwick::frames
