#pragma once

#include "bus/BusLayout.h"
#include "bus/RecencyOrder.h"

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace tarnwick
{

/** What a peak on the bus counts for: NaN, infinities and anything not above
    0 count as 0. A Send publishes finite peaks, so only a damaged or older
    writer leaves one, and it must not reach a Receiver's envelope or meters. */
inline float countedPeak(float peak) noexcept
{
    return peak > 0.0f && peak <= std::numeric_limits<float>::max() ? peak : 0.0f;
}

/**
    Level events a Receiver has taken off one slot, kept by timeline position,
    so that its reading window no longer depends on the slot's ring still
    holding them, and forgotten once they are old, as the ring forgets them.

    Events sit in lanes, each sorted by position: a Send playing forward
    extends one lane, and events at one position (Sends in lockstep, a stopped
    transport) share one entry where that changes no level's life. Lanes are
    chains of chunks drawn from one pool, allocated off the audio thread; when
    it is empty, the chunk written longest ago makes room. Each chunk knows its
    largest peaks, so a window takes whole chunks and looks into at most the
    two at its ends in a lane.

    Every event carries when it was taken, on the reader's own clock. Within a
    lane that time never decreases, so forgetting takes whole chunks from the
    lanes' old ends, and only a lane's oldest chunk can hold events both kept
    and forgotten.

    However full, it never drops one of the last `newestKept` events it kept:
    it always holds what a slot's ring holds.
*/
class LevelHistory
{
public:
    static constexpr int newestKept = eventsPerSlot;
    static constexpr int chunkSize = 16;

    /** Room for `lanes` Sends to keep their last `entriesPerLane` events
        each. Forgets what was kept; allocates only when the size changes, so
        never call it on the audio thread. */
    void reserve(int lanes, int entriesPerLane);
    bool isReserved() const noexcept { return !heads.empty(); }
    /** What the pool of such a reserve occupies. */
    static std::size_t bytesFor(int lanes, int entriesPerLane) noexcept;

    /** Forgets every event; keeps the pool. */
    void clear() noexcept;

    /** Keeps one event, taken off the bus at `taken` on the reader's clock,
        which never runs back between two clears. A peak counts only as a
        finite positive number, and an event with neither channel counting
        could never raise a window's level, so it is not kept. */
    void add(std::int64_t timeline, float peak0, float peak1, std::int64_t taken) noexcept;

    /** From now on nothing taken before `since` counts, and its room is free. */
    void forgetTakenBefore(std::int64_t since) noexcept;

    /** Each channel's largest peak over the kept events positioned in
        [lo, hi]; 0 where there is none. */
    void largestIn(std::int64_t lo, std::int64_t hi, float out[2]) const noexcept;

private:
    struct Entry
    {
        std::int64_t timeline;
        std::int64_t taken;
        float peak[2];
    };

    // What a walk along a lane reads of a chunk, on one cache line.
    struct alignas(64) ChunkHead
    {
        std::int64_t first, last;           // positions of its oldest and newest entries
        std::int64_t firstTaken, lastTaken; // when those were taken
        float peak[2];                      // largest over its entries
        std::int32_t count;
        std::int32_t older, newer; // in its lane; -1 at the lane's ends
        std::int32_t lane;
        std::int32_t lessRecent, moreRecent; // in `chunkOrder`
    };

    using ChunkBody = std::array<Entry, chunkSize>;

    struct Lane
    {
        std::int32_t oldest = -1, newest = -1;         // chunks; -1 when the lane is free
        std::int64_t first = 0, last = 0;              // positions at its two ends
        std::int32_t lessRecent = -1, moreRecent = -1; // in `laneOrder`
    };

    // A lane is dropped whole only once every other was written after it, so
    // with one more lane than `newestKept` no lane holding a recent event goes.
    static constexpr int maxLanes = newestKept + 1;

    static std::size_t chunksFor(int lanes, int entriesPerLane) noexcept;
    int orderOfLaneFor(std::int64_t timeline) const noexcept;
    bool joinNewest(std::int16_t lane, const float peak[2], std::int64_t taken) noexcept;
    int newLane() noexcept;
    void append(std::int16_t lane, std::int64_t timeline, const float peak[2],
                std::int64_t taken) noexcept;
    std::int32_t takeChunk() noexcept;
    std::int32_t dropOldestChunk() noexcept;
    void freeLane(std::int16_t lane) noexcept;

    std::vector<ChunkHead> heads;
    std::vector<ChunkBody> bodies;
    std::vector<std::int32_t> returned; // chunks given back
    std::size_t returnedCount = 0;
    std::size_t neverUsed = 0; // chunks from here on have not been handed out since clear
    RecencyOrder chunkOrder;

    std::array<Lane, maxLanes> lanes{};
    std::array<std::int16_t, maxLanes> spareLanes{};
    int spareLaneCount = 0;
    RecencyOrder laneOrder;
    // The lanes in use, by their newest position: appending at the lane that
    // ends nearest below an event never changes this order. Their newest
    // positions lie beside them, in one run for the search.
    std::array<std::int16_t, maxLanes> byLast{};
    std::array<std::int64_t, maxLanes> lastByOrder{};
    int lanesInUse = 0;

    std::int64_t keptSince = std::numeric_limits<std::int64_t>::min();
};

} // namespace tarnwick
