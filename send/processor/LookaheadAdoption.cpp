#include "send/processor/LookaheadAdoption.h"

#include "bus/BusRegistration.h"

#include <algorithm>

namespace tarnwick
{

std::int32_t largestCohortLookaheadMs(const InstanceEntry* entries, int ownIndex,
                                      std::int64_t ownActiveMs, std::int64_t ownLastMs) noexcept
{
    std::int32_t want = 0;
    for (int k = 0; k < numRegistryEntries; ++k)
    {
        if (k == ownIndex)
            continue;
        // Fields are read one by one; a Receiver changing its entry meanwhile is
        // seen with old or new values, which is good enough for a proposal.
        const auto e = readInstanceEntry(entries[k]);
        const bool inCohort = e.instanceId != 0 && e.role == (int) InstanceRole::receiver &&
                              e.activeSinceMs != 0 && e.activeSinceMs <= ownLastMs + cohortSlackMs &&
                              ownActiveMs <= e.lastProcessMs + cohortSlackMs;
        if (inCohort)
            want = std::max(want, e.lookaheadMs);
    }
    return std::min(want, BusRegistration::maxLookaheadMs);
}

} // namespace tarnwick
