#include "send/dsp/EqBand.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnwick
{

void EqBand::prepare(double newSampleRate, int channels)
{
    if (newSampleRate != sampleRate)
        designCurrent = false;
    sampleRate = newSampleRate;
    channels = juce::jmax(0, channels);
    if (channels != numChannels)
    {
        numChannels = channels;
        section.build(channels);
        designCurrent = false;
    }
}

void EqBand::update(float newFrequency, float newQ, float newGain) noexcept
{
    // The equaliser updates every band in every block; the same settings design the same
    // section, so only a change pays for the design's exponentials and sines.
    if (designCurrent && newFrequency == frequency && newQ == q && newGain == gain)
        return;
    frequency = newFrequency;
    q = newQ;
    gain = newGain;
    if (type == EqBandType::Off)
        return;

    const float gainDb = juce::Decibels::gainToDecibels(gain);
    designMatchedBiquad(design, frequency, gainDb, q, type, sampleRate);
    section.setDesign(design);
    designCurrent = true;
}

void EqBand::process(float* const* channels, int numBufferChannels, int numSamples) noexcept
{
    if (type != EqBandType::Off)
        section.process(channels, numBufferChannels, numSamples);
}

} // namespace tarnwick
