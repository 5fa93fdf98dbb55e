/*
 * Keeps a ring of one entry per block, holding the running sample total at the block's end and its
 * reduction, and answers each push with the reduction of the first block ending at or after the
 * current total minus the delay.
 */
#include "send/processor/GainReductionDelay.h"

namespace tarnwick
{
namespace
{
constexpr std::int32_t mask = GainReductionDelay::size - 1;
static_assert((GainReductionDelay::size & mask) == 0, "size must be a power of two");
} // namespace

void GainReductionDelay::reset() noexcept
{
    writeIndex = 0;
    readIndex = 0;
    totalSamples = 0;
}

float GainReductionDelay::push(int numSamples, float currentDb, std::int32_t delaySamples) noexcept
{
    totalSamples += numSamples;
    ring[(std::size_t) writeIndex] = {totalSamples, currentDb};
    writeIndex = (writeIndex + 1) & mask;
    if (writeIndex == readIndex)
        readIndex = (readIndex + 1) & mask; // full: drop the oldest

    if (delaySamples < 1)
        return currentDb;

    // With blocks of 512 and a delay of 1000, the third push has total 1536 and target 536, skips
    // the entry at 512 and returns the one at 1024.
    const auto target = totalSamples - delaySamples;
    if (target < 1)
        return 0.0f;
    if (readIndex == writeIndex)
        return currentDb;

    // Entries ending before the target are passed for good, since readIndex never moves back.
    while (readIndex != writeIndex && ring[(std::size_t) readIndex].sampleIndex < target)
        readIndex = (readIndex + 1) & mask;
    return readIndex == writeIndex ? currentDb : ring[(std::size_t) readIndex].reductionDb;
}

} // namespace tarnwick
