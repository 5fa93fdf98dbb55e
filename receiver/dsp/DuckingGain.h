#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnwick
{

// Linear gain for an envelope value: the envelope scales gainScaleDb (minus the amount), and a
// reduction of 100 dB or more is silence.
float duckingGain(float envelope, float gainScaleDb) noexcept;

// Multiplies the first numSamples samples of every channel by the gain of the envelope at the
// same sample. The gain is the same for all channels, so it is computed once per sample.
void applyDuckingGain(juce::AudioBuffer<float>& buffer, const float* envelope, int numSamples,
                      float gainScaleDb) noexcept;

} // namespace tarnwick
