#pragma once

#include "bus/BusRegistration.h"

namespace tarnwick
{

/** How far apart two activity intervals may lie and still count as one session. */
inline constexpr std::int64_t cohortSlackMs = 500;

/**
    Calls fn(snapshot) for every registry entry other than `ownIndex` that
    holds an instance of `role` which has run audio during, or within 500 ms
    of, the caller's own run [ownActiveMs, ownLastMs]. Entries are read field
    by field without a lock: an instance changing its entry meanwhile is seen
    with old or new values, which only ever changes one answer.
*/
template <typename Fn>
void forEachCohortMember(const InstanceEntry* entries, int ownIndex, InstanceRole role,
                         std::int64_t ownActiveMs, std::int64_t ownLastMs, Fn&& fn)
{
    for (int k = 0; k < numRegistryEntries; ++k)
    {
        if (k == ownIndex)
            continue;
        const auto e = readInstanceEntry(entries[k]);
        if (e.instanceId != 0 && e.role == static_cast<std::int32_t>(role) &&
            e.activeSinceMs != 0 && e.activeSinceMs <= ownLastMs + cohortSlackMs &&
            ownActiveMs <= e.lastProcessMs + cohortSlackMs)
            if (!fn(e))
                return;
    }
}

} // namespace tarnwick
