#include "receiver/dsp/DuckingGain.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarnwick
{

namespace
{

// 10^(dB / 20) written as an exponential, which is cheaper than a general power.
constexpr float dbToNepers = static_cast<float>(std::numbers::ln10 / 20.0);

// Gains are computed into a stack chunk, then each channel is scaled by vector multiply.
constexpr int gainChunk = 64;

} // namespace

float duckingGain(float envelope, float gainScaleDb) noexcept
{
    const float d = envelope * gainScaleDb;
    return d > -100.0f ? std::exp(d * dbToNepers) : 0.0f;
}

void applyDuckingGain(juce::AudioBuffer<float>& buffer, const float* envelope, int numSamples,
                      float gainScaleDb) noexcept
{
    numSamples = std::min(numSamples, buffer.getNumSamples());
    if (numSamples <= 0 || buffer.hasBeenCleared())
        return;

    float gains[gainChunk];
    const int channels = buffer.getNumChannels();
    // A held envelope (at rest, or fully ducked) repeats its value: reuse its gain.
    float lastEnvelope = envelope[0];
    float lastGain = duckingGain(lastEnvelope, gainScaleDb);
    for (int start = 0; start < numSamples; start += gainChunk)
    {
        const int count = std::min(gainChunk, numSamples - start);
        for (int i = 0; i < count; ++i)
        {
            const float e = envelope[start + i];
            if (e != lastEnvelope)
            {
                lastEnvelope = e;
                lastGain = duckingGain(e, gainScaleDb);
            }
            gains[i] = lastGain;
        }
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::multiply(buffer.getWritePointer(ch, start), gains, count);
    }
}

} // namespace tarnwick
