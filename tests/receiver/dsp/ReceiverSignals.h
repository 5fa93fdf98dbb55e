/*
 * Inline helpers that fill a JUCE buffer with test signals and measure them. The signals are a
 * sine that is the same on every channel, seeded uniform noise, or a constant. The measures are
 * RMS and a conversion of gain to decibels.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <numbers>

namespace tarnwick::test
{

inline void fillSine(juce::AudioBuffer<float>& buffer, double frequency, double sampleRate,
                     float amplitude = 0.5f)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // The phase comes from the sample index, so each buffer starts at phase 0 whatever was
        // written to it before.
        const auto value = static_cast<float>(
            amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / sampleRate));
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.setSample(ch, i, value);
    }
}

inline void fillNoise(juce::AudioBuffer<float>& buffer, juce::int64 seed, float amplitude = 0.5f)
{
    // The same seed always gives the same noise. Channels are filled one after another from a
    // single generator, so they do not match each other.
    juce::Random random(seed);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample(ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
}

inline void fillConstant(juce::AudioBuffer<float>& buffer, float value)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        juce::FloatVectorOperations::fill(buffer.getWritePointer(ch), value,
                                          buffer.getNumSamples());
}

inline double rms(const float* samples, int numSamples)
{
    double sum = 0.0;
    for (int i = 0; i < numSamples; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    // With zero samples this divides 0 by 0 and gives NaN.
    return std::sqrt(sum / numSamples);
}

inline double gainToDb(double gain)
{
    // A gain of 0 gives negative infinity, and a gain of 0.5 gives about -6.02 dB.
    return 20.0 * std::log10(gain);
}

} // namespace tarnwick::test
