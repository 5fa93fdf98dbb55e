#pragma once

#include "bus/BusLayout.h"

#include <cstdint>
#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnwick
{

/** The host timeline position of the current block's first sample, in
    samples; noTimeline when the host gives none. Audio thread. */
std::int64_t hostTimelineSample(juce::AudioPlayHead* playHead, double sampleRate) noexcept;

} // namespace tarnwick
