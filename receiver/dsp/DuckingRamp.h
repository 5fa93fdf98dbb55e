#pragma once

#include "receiver/dsp/RampShapes.h"
#include "receiver/dsp/RampTimes.h"

namespace tarnwick
{

// The unsmoothed ducking ramp: a target of 0 or 1 set by the side-chain level, and a ramp from
// wherever the previous one stood toward it. A ramp that starts part of the way takes the
// matching part of the full ramp time, so interrupted attacks and releases keep their speed.
class DuckingRamp
{
public:
    DuckingRamp();

    void setRampLengths(RampLengths newLengths) noexcept { lengths = newLengths; }
    RampLengths getRampLengths() const noexcept { return lengths; }

    // Target 1 when level is above the threshold; equal or not a number gives 0. A changed
    // target starts a new ramp from the current value.
    void trigger(float level, float thresholdLinear) noexcept;

    // Advances one sample and returns the ramp value.
    float next() noexcept;

    // Back to rest at 0. The direction flag is kept: it only matters while a ramp runs.
    void reset() noexcept;

    float getTarget() const noexcept { return target; }
    float getRampStart() const noexcept { return rampStart; }
    float getRampValue() const noexcept { return rampValue; }
    double getRampPosition() const noexcept { return rampPosition; }
    double getRampLength() const noexcept { return rampLength; }
    bool isFalling() const noexcept { return falling; }

private:
    const ReleaseCurve releaseCurve;
    RampLengths lengths;
    bool falling = false;
    float target = 0.0f;
    float rampStart = 0.0f;
    float rampValue = 0.0f;
    double rampPosition = 0.0;
    double rampLength = 0.0;
};

} // namespace tarnwick
