#pragma once

#include "receiver/dsp/DuckingRamp.h"
#include "receiver/dsp/DuckingSettings.h"
#include "receiver/dsp/EngineRate.h"
#include "receiver/dsp/EnvelopeSmoother.h"
#include "receiver/dsp/RampTimes.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnwick
{

// What both editions share of the ducking engine: the threshold trigger, the ramp, the 5 ms
// smoother and the per-sample envelope of the current block. The editions differ in how the
// attack time maps onto a ramp length and in the least envelope buffer they keep.
class DuckingEnvelope
{
public:
    // The envelope of one block: numSamples values from samples, and their largest value.
    struct Block
    {
        const float* samples = nullptr;
        int numSamples = 0;
        float peak = 0.0f;
    };

    DuckingEnvelope(RampMapping rampMapping, int minimumBufferSize);

    // Takes the rate (fallback when not positive), re-derives the smoother and the ramp lengths
    // and sizes the envelope buffer to the larger of the block size and the minimum. Allocates.
    void prepare(double sampleRate, int maximumBlockSize);

    // Threshold and times from the settings; the amount belongs to the gain, not the envelope.
    void setParameters(const DuckingSettings& settings) noexcept;

    // Retargets on level, then renders up to numSamples envelope values, never more than the
    // buffer holds: a longer block is enveloped over the buffer's length only.
    Block render(float level, int numSamples) noexcept;

    // Envelope, ramp and buffer back to 0.
    void reset() noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    float getThresholdLinear() const noexcept { return thresholdLinear; }
    float getAttackSeconds() const noexcept { return attackSeconds; }
    float getReleaseSeconds() const noexcept { return releaseSeconds; }
    float getSmoothingCoeff() const noexcept { return smoother.getCoefficient(); }
    float getEnvelope() const noexcept { return smoother.getValue(); }
    int getBufferSize() const noexcept { return envelopeBuffer.getNumSamples(); }
    const DuckingRamp& getRamp() const noexcept { return ramp; }

private:
    void mapRamps() noexcept;

    const RampMapping rampMapping;
    const int minimumBufferSize;

    juce::AudioBuffer<float> envelopeBuffer;
    DuckingRamp ramp;
    EnvelopeSmoother smoother;
    double sampleRate = fallbackSampleRate;
    float attackSeconds = 0.005f;
    float releaseSeconds = 0.15f;
    float thresholdLinear = 0.1f;
};

} // namespace tarnwick
