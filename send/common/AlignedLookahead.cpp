#include "send/common/AlignedLookahead.h"

#include <cmath>

namespace tarnwick
{

int AlignedLookahead::samplesFor(int lookaheadMs) const noexcept
{
    const double r = rate > 0.0 ? rate : standInRate;
    const int samples = samplesAt(lookaheadMs, r);
    return rate > 0.0 ? std::min(samples, maxDelay) : samples;
}

int AlignedLookahead::latestRequest()
{
    const std::lock_guard guard(lock);
    return requested;
}

void AlignedLookahead::reportLatest()
{
    // Without the lock: the host may answer the report by preparing again
    // from inside it, on this thread, and another thread may request a delay
    // meanwhile. Whoever reports last re-reads the request, so the latency
    // ends at the newest one and never at one a nested call replaced.
    for (int samples = latestRequest(); samples != owner.getLatencySamples();
         samples = latestRequest())
        owner.setLatencySamples(samples);
}

void AlignedLookahead::prepare(double sampleRate, int maxDelaySamples, int lookaheadMs)
{
    {
        const std::lock_guard guard(lock);
        rate = sampleRate > 0.0 ? sampleRate : standInRate;
        maxDelay = std::max(maxDelaySamples, 0);
        requested = samplesFor(lookaheadMs);
        line.prepare(requested, maxDelay);
    }
    reportLatest();
}

void AlignedLookahead::apply(int lookaheadMs)
{
    {
        const std::lock_guard guard(lock);
        const int samples = samplesFor(lookaheadMs);
        if (samples == requested && samples == owner.getLatencySamples())
            return;
        requested = samples;
        line.requestDelay(samples);
    }
    reportLatest();
}

bool AlignedLookahead::isAppliedFor(int lookaheadMs)
{
    const std::lock_guard guard(lock);
    const int samples = samplesFor(lookaheadMs);
    return samples == requested && samples == owner.getLatencySamples();
}

} // namespace tarnwick
