#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace tarnwick::test
{

inline double dbToGain(double db)
{
    return std::pow(10.0, db / 20.0);
}
inline double gainToDb(double gain)
{
    return 20.0 * std::log10(gain);
}

// Writes amplitude * sin(2 pi f (start + i) / fs) into every channel.
inline void fillSine(juce::AudioBuffer<float>& buffer, double frequency, double sampleRate,
                     double amplitude, long long startSample)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const double phase =
            2.0 * std::numbers::pi * frequency * (double) (startSample + i) / sampleRate;
        const auto value = (float) (amplitude * std::sin(phase));
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.setSample(ch, i, value);
    }
}

inline void fillNoise(juce::AudioBuffer<float>& buffer, float amplitude, juce::int64 seed)
{
    juce::Random random(seed);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample(ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
}

// Amplitude of the component at `frequency` in the given samples (quadrature demodulation).
inline double sineAmplitude(const float* samples, int numSamples, double frequency,
                            double sampleRate)
{
    double in = 0.0, quad = 0.0;
    for (int i = 0; i < numSamples; ++i)
    {
        const double phase = 2.0 * std::numbers::pi * frequency * i / sampleRate;
        in += samples[i] * std::cos(phase);
        quad += samples[i] * std::sin(phase);
    }
    return 2.0 / numSamples * std::sqrt(in * in + quad * quad);
}

// Runs a unit sine through `process` in 512-sample mono blocks and returns the steady-state
// gain in dB, measured over one second after half a second of settling.
inline double measureSineGainDb(const std::function<void(juce::AudioBuffer<float>&)>& process,
                                double frequency, double sampleRate)
{
    constexpr int blockSize = 512;
    const int settle = (int) (sampleRate * 0.5);
    const int window = (int) sampleRate;

    juce::AudioBuffer<float> block(1, blockSize);
    std::vector<float> output((std::size_t)(settle + window));
    long long position = 0;
    while (position < (long long) output.size())
    {
        fillSine(block, frequency, sampleRate, 1.0, position);
        process(block);
        const auto count =
            (int) std::min<long long>(blockSize, (long long) output.size() - position);
        std::copy_n(block.getReadPointer(0), count, output.begin() + position);
        position += count;
    }
    // The measured window starts at a whole number of samples; its phase does not matter.
    return gainToDb(sineAmplitude(output.data() + settle, window, frequency, sampleRate));
}

} // namespace tarnwick::test
