#pragma once

#include "bus/BusLayout.h"

#include <cstdint>

namespace tarnwick
{

/**
    The largest lookahead, at most 1000 ms, published by the Receivers whose
    audio activity overlaps the Send's own [ownActiveMs, ownLastMs] or lies at
    most 500 ms from it; 0 when there is none. `ownIndex` is skipped.
*/
std::int32_t largestCohortLookaheadMs(const InstanceEntry* entries, int ownIndex,
                                      std::int64_t ownActiveMs, std::int64_t ownLastMs) noexcept;

} // namespace tarnwick
