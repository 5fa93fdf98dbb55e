/*
 * A per-sample ramp between 0 (rest) and 1 (ducked): trigger picks the target from the level
 * against the threshold, next advances one sample along the attack or release shape, reset returns
 * to rest.
 */
#include "receiver/dsp/DuckingRamp.h"

#include <algorithm>
#include <cmath>

namespace tarnwick
{

DuckingRamp::DuckingRamp() : releaseCurve(makeReleaseCurve()) {}

void DuckingRamp::trigger(float level, float thresholdLinear) noexcept
{
    const float newTarget = level > thresholdLinear ? 1.0f : 0.0f;
    // The same target leaves a running ramp untouched.
    if (newTarget == target)
        return;

    rampStart = rampValue;
    target = newTarget;
    falling = newTarget == 0.0f;
    rampPosition = 0.0;
    const double fullRamp = falling ? lengths.releaseSamples : lengths.attackSamples;
    // The length scales with the distance left; e.g. releasing from 0.5 with a 1000-sample release
    // takes 500 samples, never fewer than 1.
    rampLength = std::max(std::abs(newTarget - rampValue) * fullRamp, 1.0);
}

float DuckingRamp::next() noexcept
{
    float value = target;
    if (rampLength > rampPosition)
    {
        rampPosition += 1.0;
        const double p = std::min(rampPosition / rampLength, 1.0);
        const float shape = falling ? releaseShape(releaseCurve, p) : attackShape(p);
        value = (target - rampStart) * shape + rampStart;
    }
    rampValue = value;
    return value;
}

void DuckingRamp::reset() noexcept
{
    target = rampStart = rampValue = 0.0f;
    rampPosition = rampLength = 0.0;
}

} // namespace tarnwick
