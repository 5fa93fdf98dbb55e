#include "bus/LookaheadDelayLine.h"

#include <algorithm>

namespace tarnwick
{

void LookaheadDelayLine::prepare(std::int32_t delaySamples)
{
    delay = std::max(delaySamples, 0);
    length = delay + 1;
    if (buffer.getNumChannels() != numChannels || buffer.getNumSamples() != length)
        buffer.setSize(numChannels, length);
    buffer.clear();
    writePos = 0;
}

void LookaheadDelayLine::process(juce::AudioBuffer<float>& block, int channelLimit) noexcept
{
    if (delay <= 0)
        return;

    const int n = block.getNumSamples();
    const int k = std::min({block.getNumChannels(), channelLimit, numChannels});

    for (int c = 0; c < k; ++c)
    {
        auto* ring = buffer.getWritePointer(c);
        auto* samples = block.getWritePointer(c);
        int w = writePos;
        // Write before read: with length = delay + 1 the sample read back is
        // exactly the one written `delay` samples earlier.
        for (int s = 0; s < n; ++s)
        {
            ring[w] = samples[s];
            int r = w - delay;
            if (r < 0)
                r += length;
            samples[s] = ring[r];
            if (++w == length)
                w = 0;
        }
    }

    writePos = (int) (((std::int64_t) writePos + n) % length);
}

} // namespace tarnwick
