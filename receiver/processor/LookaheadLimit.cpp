#include "receiver/processor/LookaheadLimit.h"

#include <algorithm>
#include <cmath>

namespace tarnwick
{

int lookaheadSamples(int ms, double sampleRate) noexcept
{
    return (int) std::llrint(ms * 0.001 * sampleRate);
}

int longestLookaheadMsWithin(int capSamples, double sampleRate, int maxMs) noexcept
{
    // The cap in milliseconds rounded down, and one more, whose delay may
    // still round down to the cap; the first of them from the top that fits.
    const double capMs = std::floor(std::max(capSamples, 0) * 1000.0 / sampleRate);
    int ms = (int) std::min((double) maxMs, capMs + 1.0);
    while (ms > 0 && lookaheadSamples(ms, sampleRate) > capSamples)
        --ms;
    return ms;
}

} // namespace tarnwick
