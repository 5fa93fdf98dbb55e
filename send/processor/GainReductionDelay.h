#pragma once

#include <array>
#include <cstdint>

namespace tarnwick
{

/**
    Delays the gain reduction shown in the editor by the lookahead, so that the
    meter moves with the audio that leaves the plug-in rather than with the
    audio the compressor saw. Keeps one entry per block.
*/
class GainReductionDelay
{
public:
    static constexpr int size = 4096;

    void reset() noexcept;

    /** Records a block of n samples that ended with `currentDb` of reduction and
        returns the reduction to show for a delay of `delaySamples`. */
    float push(int numSamples, float currentDb, std::int32_t delaySamples) noexcept;

private:
    struct Entry
    {
        std::int64_t sampleIndex = 0; // sample total at the end of the block
        float reductionDb = 0.0f;
    };

    std::array<Entry, size> ring{};
    std::int32_t writeIndex = 0;
    std::int32_t readIndex = 0;
    std::int64_t totalSamples = 0;
};

} // namespace tarnwick
