#include "receiver/processor/LookaheadLimit.h"

#include <algorithm>
#include <cmath>

namespace tarnwick
{

int cappedLookaheadMs(int capSamples, double sampleRate, int maxMs) noexcept
{
    // The cap rounded down to whole milliseconds: its delay, rounded to
    // samples, never exceeds the cap.
    const double capMs = std::floor(std::max(capSamples, 0) * 1000.0 / sampleRate);
    return (int) std::min((double) maxMs, capMs);
}

} // namespace tarnwick
