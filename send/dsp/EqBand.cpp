#include "send/dsp/EqBand.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnwick
{

void EqBand::prepare(double newSampleRate, int channels)
{
    sampleRate = newSampleRate;
    channels = juce::jmax(0, channels);
    if (channels != numChannels)
    {
        numChannels = channels;
        section.build(channels);
    }
}

void EqBand::update(float newFrequency, float newQ, float newGain) noexcept
{
    frequency = newFrequency;
    q = newQ;
    gain = newGain;
    if (type == EqBandType::Off)
        return;

    const float gainDb = juce::Decibels::gainToDecibels(gain);
    designMatchedBiquad(design, frequency, gainDb, q, type, sampleRate);
    section.setDesign(design);
}

void EqBand::process(float* const* channels, int numBufferChannels, int numSamples) noexcept
{
    if (type != EqBandType::Off)
        section.process(channels, numBufferChannels, numSamples);
}

} // namespace tarnwick
