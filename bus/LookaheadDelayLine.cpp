#include "bus/LookaheadDelayLine.h"

#include <algorithm>

namespace tarnwick
{

void LookaheadDelayLine::prepare(std::int32_t delaySamples, std::int32_t maxDelaySamples)
{
    const auto room = std::max(maxDelaySamples, 0);
    length = room + 1;
    if (buffer.getNumChannels() != numChannels || buffer.getNumSamples() != length)
        buffer.setSize(numChannels, length);
    buffer.clear();
    writePos = 0;
    silentSamples = 0;
    const auto d = std::clamp(delaySamples, 0, room);
    delay.store(d, std::memory_order_relaxed);
    requested.store(d, std::memory_order_relaxed);
}

void LookaheadDelayLine::requestDelay(std::int32_t delaySamples) noexcept
{
    requested.store(std::clamp(delaySamples, 0, length - 1), std::memory_order_relaxed);
}

void LookaheadDelayLine::switchDelay(std::int32_t newDelay) noexcept
{
    // After the switch, output j reads what was written newDelay - j samples
    // ago. A longer delay reaches back past what the old one had still to
    // play: that stretch was heard already (or, from a delay of 0, which
    // writes nothing, never written), so it leaves as silence instead of
    // being heard twice. A shorter delay skips ahead over audio not yet heard.
    const auto oldDelay = delay.load(std::memory_order_relaxed);
    silentSamples = newDelay > 0 ? std::max(silentSamples + newDelay - oldDelay, 0) : 0;
    delay.store(newDelay, std::memory_order_relaxed);
}

void LookaheadDelayLine::process(juce::AudioBuffer<float>& block, int channelLimit) noexcept
{
    if (const auto wanted = requested.load(std::memory_order_relaxed);
        wanted != delay.load(std::memory_order_relaxed))
        switchDelay(wanted);

    const auto d = delay.load(std::memory_order_relaxed);
    if (d <= 0)
        return;

    const int n = block.getNumSamples();
    const int k = std::min({block.getNumChannels(), channelLimit, numChannels});
    const int silent = std::min(silentSamples, n);

    for (int c = 0; c < k; ++c)
    {
        auto* ring = buffer.getWritePointer(c);
        auto* samples = block.getWritePointer(c);
        int w = writePos;
        // Write before read: the sample read back is exactly the one written
        // `d` samples earlier, from this block or from earlier ones.
        for (int s = 0; s < n; ++s)
        {
            ring[w] = samples[s];
            int r = w - d;
            if (r < 0)
                r += length;
            samples[s] = s < silent ? 0.0f : ring[r];
            if (++w == length)
                w = 0;
        }
    }

    silentSamples -= silent;
    writePos = (int) (((std::int64_t) writePos + n) % length);
}

} // namespace tarnwick
