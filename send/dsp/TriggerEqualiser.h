#pragma once

#include "send/dsp/EqBand.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace tarnwick
{

// Plain parameter values the equaliser reads once per block (Hz, dB, Q).
struct EqualiserSettings
{
    float lowShelfFreq = 100.0f;
    float lowShelfGainDb = 0.0f;
    float peakFreq = 1000.0f;
    float peakGainDb = 0.0f;
    float peakQ = 0.7f;
    float highShelfFreq = 8000.0f;
    float highShelfGainDb = 0.0f;
};

// Low shelf, peak and high shelf in series on the Send's own audio.
class TriggerEqualiser
{
public:
    static constexpr int numBands = 3;
    static constexpr float shelfQ = 0.71f;

    // Allocates per-channel state (at least one channel) and clears every filter.
    void prepare(double sampleRate, int numInputChannels);

    // Sets the band types and redesigns all bands from the settings; filter states are kept.
    void updateBands(const EqualiserSettings& settings) noexcept;

    // Redesigns, then filters the buffer in place. Channels beyond the prepared count pass.
    // A NaN or an infinity is filtered as silence, and samples beyond largestStageInput as
    // that bound.
    void process(juce::AudioBuffer<float>& buffer, const EqualiserSettings& settings) noexcept;

    const EqBand& getBand(int index) const { return eqBands[(std::size_t) index]; }

private:
    std::array<EqBand, numBands> eqBands;
};

} // namespace tarnwick
