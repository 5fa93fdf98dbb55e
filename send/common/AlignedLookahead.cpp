#include "send/common/AlignedLookahead.h"

#include <cmath>

namespace tarnwick
{

int AlignedLookahead::samplesFor(int lookaheadMs) const noexcept
{
    const double r = rate > 0.0 ? rate : standInRate;
    const int samples = (int) std::llrint(std::max(lookaheadMs, 0) * 0.001 * r);
    return rate > 0.0 ? std::min(samples, maxDelay) : samples;
}

void AlignedLookahead::report(int samples)
{
    requested = samples;
    if (samples != owner.getLatencySamples())
        owner.setLatencySamples(samples);
}

void AlignedLookahead::prepare(double sampleRate, int maxDelaySamples, int lookaheadMs)
{
    const std::lock_guard guard(lock);
    rate = sampleRate > 0.0 ? sampleRate : standInRate;
    maxDelay = std::max(maxDelaySamples, 0);
    const int samples = samplesFor(lookaheadMs);
    line.prepare(samples, maxDelay);
    report(samples);
}

void AlignedLookahead::apply(int lookaheadMs)
{
    const std::lock_guard guard(lock);
    const int samples = samplesFor(lookaheadMs);
    if (samples == requested && samples == owner.getLatencySamples())
        return;
    line.requestDelay(samples);
    report(samples);
}

bool AlignedLookahead::isAppliedFor(int lookaheadMs)
{
    const std::lock_guard guard(lock);
    const int samples = samplesFor(lookaheadMs);
    return samples == requested && samples == owner.getLatencySamples();
}

} // namespace tarnwick
