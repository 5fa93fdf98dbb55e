#include "send/dsp/TriggerCompressor.h"

#include <cmath>

namespace tarnwick
{

namespace
{

float smoothingCoefficient(double sampleRate, float seconds) noexcept
{
    return (float) (1.0 - std::exp(-1.0 / (sampleRate * (double) seconds)));
}

} // namespace

void TriggerCompressor::prepare(double sampleRate) noexcept
{
    if (sampleRate > 0.0)
        compSampleRate = sampleRate;
    meanSquare = 0.0f;
    gainReductionDb = 0.0f;
}

void TriggerCompressor::deriveCoefficients(const CompressorSettings& settings) noexcept
{
    compThresholdDb = -3.0f - settings.threshold * 0.01f * 47.0f;
    compKneeDb = kneeDb;
    compRatio = settings.limit ? limitRatio : ratio;
    compMakeupGain = juce::Decibels::decibelsToGain(settings.makeupDb);
    rmsCoeff = smoothingCoefficient(compSampleRate, 0.03f);
    attackCoeff = smoothingCoefficient(compSampleRate, 0.01f);
    releaseFastCoeff = smoothingCoefficient(compSampleRate, 0.1f);
    releaseSlowCoeff = smoothingCoefficient(compSampleRate, 0.4f);
}

float TriggerCompressor::targetReductionDb(float levelDb) const noexcept
{
    const float over = levelDb - compThresholdDb;
    const float half = compKneeDb * 0.5f;
    const float slope = 1.0f - 1.0f / compRatio;

    if (over > half)
        return slope * over;
    if (over > -half)
        return slope * (over + half) * (over + half) / (2.0f * compKneeDb);
    return 0.0f;
}

float TriggerCompressor::smoothReductionDb(float current, float target) const noexcept
{
    if (target > current)
        return current + (target - current) * attackCoeff;

    // Releases of 6 dB and more run at the slow rate; smaller ones blend towards the fast one.
    const float blend = juce::jlimit(0.0f, 1.0f, (current - target) / 6.0f);
    const float coefficient = releaseFastCoeff + (releaseSlowCoeff - releaseFastCoeff) * blend;
    return current + coefficient * (target - current);
}

void TriggerCompressor::process(juce::AudioBuffer<float>& buffer,
                                const CompressorSettings& settings) noexcept
{
    deriveCoefficients(settings);

    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    if (numChannels <= 0 || numSamples <= 0)
        return;

    auto* const* channels = buffer.getArrayOfWritePointers();
    const float channelCount = (float) numChannels;
    float ms = meanSquare;
    float reduction = gainReductionDb;

    for (int i = 0; i < numSamples; ++i)
    {
        // Signed mean: anti-phase channels cancel and do not trigger compression.
        float sum = 0.0f;
        for (int ch = 0; ch < numChannels; ++ch)
            sum += channels[ch][i];
        const float x = sum / channelCount;

        ms = ms + (x * x - ms) * rmsCoeff;
        const float levelDb = juce::Decibels::gainToDecibels(std::sqrt(ms + 1.0e-12f) + 1.0e-9f);

        reduction = smoothReductionDb(reduction, targetReductionDb(levelDb));

        const float gain = juce::Decibels::decibelsToGain(-reduction) * compMakeupGain;
        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][i] *= gain;
    }

    // A NaN or infinity from upstream would otherwise stick in both recursions for good.
    meanSquare = std::isfinite(ms) ? ms : 0.0f;
    gainReductionDb = std::isfinite(reduction) ? reduction : 0.0f;
}

} // namespace tarnwick
