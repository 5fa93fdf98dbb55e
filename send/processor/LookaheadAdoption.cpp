/*
 * Folds the cohort's Receivers into the highest lookahead any of them published, starting from 0
 * when none match.
 */
#include "send/processor/LookaheadAdoption.h"

#include "bus/RegistryCohort.h"

#include <algorithm>

namespace tarnwick
{

std::int32_t largestCohortLookaheadMs(const InstanceEntry* entries, int ownIndex,
                                      std::int64_t ownActiveMs, std::int64_t ownLastMs) noexcept
{
    std::int32_t want = 0;
    forEachCohortMember(entries, ownIndex, InstanceRole::receiver, ownActiveMs, ownLastMs,
                        [&](const InstanceSnapshot& receiver)
                        {
                            want = std::max(want, receiver.lookaheadMs);
                            return true;
                        });
    // A Receiver that published more than the registry's maximum still yields only that maximum.
    return std::min(want, BusRegistration::maxLookaheadMs);
}

} // namespace tarnwick
