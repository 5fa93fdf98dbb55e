#include "receiver/dsp/RampTimes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarnwick
{

float attackSecondsFor(float attackMs) noexcept
{
    return std::max(attackMs * 0.001f, 0.0f);
}

float releaseSecondsFor(float releaseMs) noexcept
{
    return std::max((releaseMs / 1.618f) * 0.001f, 0.0f);
}

namespace
{

double releaseRampSamples(double releaseSeconds, double sampleRate) noexcept
{
    return releaseSeconds * releaseRampFactor * sampleRate;
}

} // namespace

namespace vorn
{

double attackRampMs(double attackMs) noexcept
{
    if (!(attackMs > 0.0))
        return 0.0;

    // Log domain: slope 1 (a fixed factor) up to 70 ms, a parabolic knee over one octave
    // down to slope g, then slope g, with g chosen so that 1000 ms maps onto 1000 ms.
    const double ln2 = std::numbers::ln2;
    const double kneeStart = std::log(70.0);
    const double kneeEnd = std::log(140.0);
    const double k = std::log(attackRampFactor);
    const double d = std::log(1000.0) - kneeStart - ln2 / 2.0;
    const double g = (d - k) / d;

    const double x = std::log(attackMs);
    double y;
    if (x <= kneeStart)
        y = x + k;
    else if (x <= kneeEnd)
        y = x + k - (1.0 - g) * (x - kneeStart) * (x - kneeStart) / (2.0 * ln2);
    else
        y = kneeEnd + k - (1.0 - g) * ln2 / 2.0 + g * (x - kneeEnd);
    return std::exp(y);
}

RampLengths mapAttackTime(double attackSeconds, double releaseSeconds, double sampleRate) noexcept
{
    return {sampleRate * attackRampMs(attackSeconds * 1000.0) * 0.001,
            releaseRampSamples(releaseSeconds, sampleRate)};
}

} // namespace vorn

namespace base
{

RampLengths mapAttackTime(double attackSeconds, double releaseSeconds, double sampleRate) noexcept
{
    return {attackSeconds * attackRampFactor * sampleRate,
            releaseRampSamples(releaseSeconds, sampleRate)};
}

} // namespace base

} // namespace tarnwick
