#pragma once

#include <atomic>
#include <cstdint>
#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnwick
{

/**
    Delays up to two channels by a whole number of samples, across blocks.
    prepare sizes the ring for the longest delay the owner can ask for (it
    allocates); after that a new delay is only requested, from any thread, and
    process switches to it at the start of its next block without allocating.
*/
class LookaheadDelayLine
{
public:
    static constexpr int numChannels = 2;

    /** Room for delays up to maxDelaySamples, starting at delaySamples
        (clamped to it), the ring cleared. */
    void prepare(std::int32_t delaySamples, std::int32_t maxDelaySamples);
    void prepare(std::int32_t delaySamples) { prepare(delaySamples, delaySamples); }

    /** The delay the next process call switches to, clamped to the prepared room. */
    void requestDelay(std::int32_t delaySamples) noexcept;

    void process(juce::AudioBuffer<float>& block, int channelLimit) noexcept;

    /** The delay the last block applied (the prepared one before any block). */
    std::int32_t getDelaySamples() const noexcept { return delay.load(std::memory_order_relaxed); }
    std::int32_t getMaxDelaySamples() const noexcept { return length - 1; }

private:
    void switchDelay(std::int32_t newDelay) noexcept;

    juce::AudioBuffer<float> buffer;
    std::atomic<std::int32_t> delay{0};
    std::atomic<std::int32_t> requested{0};
    std::int32_t length = 1;
    std::int32_t writePos = 0;
    // Output samples still to come that would read ring contents from before
    // the last switch (already heard, or never written): they leave as silence.
    std::int32_t silentSamples = 0;
};

} // namespace tarnwick
