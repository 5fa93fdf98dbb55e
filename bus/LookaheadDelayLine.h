#pragma once

#include <cstdint>
#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnwick
{

/**
    Delays up to two channels by a whole number of samples, across blocks.
    Sized only by prepare (which allocates); process runs on the audio thread.
*/
class LookaheadDelayLine
{
public:
    static constexpr int numChannels = 2;

    void prepare(std::int32_t delaySamples);
    void process(juce::AudioBuffer<float>& block, int channelLimit) noexcept;

    std::int32_t getDelaySamples() const noexcept { return delay; }

private:
    juce::AudioBuffer<float> buffer;
    std::int32_t delay = 0;
    std::int32_t length = 1;
    std::int32_t writePos = 0;
};

} // namespace tarnwick
