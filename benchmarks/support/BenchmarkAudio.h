#pragma once

// The audio every benchmark runs on: one stereo block of noise at 48 kHz.
#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnwick::bench
{

constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;
constexpr int blockSize = 512;

// Noise at half scale, the same in every run.
inline juce::AudioBuffer<float> makeSource()
{
    juce::AudioBuffer<float> source(numChannels, blockSize);
    juce::Random random(42);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < blockSize; ++i)
            source.setSample(ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
    return source;
}

} // namespace tarnwick::bench
