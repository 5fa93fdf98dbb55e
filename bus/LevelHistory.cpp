#include "bus/LevelHistory.h"

#include <algorithm>

namespace tarnwick
{
namespace
{
void takeLarger(float held[2], const float candidate[2]) noexcept
{
    held[0] = std::max(held[0], candidate[0]);
    held[1] = std::max(held[1], candidate[1]);
}
} // namespace

std::size_t LevelHistory::chunksFor(int lanes, int entriesPerLane) noexcept
{
    // A lane's newest chunk fills as it goes and its oldest empties as a
    // whole: one chunk more than its entries take.
    const auto perLane =
        ((std::size_t) std::max(entriesPerLane, 0) + chunkSize - 1) / chunkSize + 1;
    // A chunk is dropped only once every other one was written after it: with
    // n chunks, the last n - 1 events kept are all still there.
    return std::max((std::size_t) std::max(lanes, 0) * perLane, (std::size_t) newestKept + 1);
}

std::size_t LevelHistory::bytesFor(int lanes, int entriesPerLane) noexcept
{
    return chunksFor(lanes, entriesPerLane) *
           (sizeof(ChunkHead) + sizeof(ChunkBody) + sizeof(std::int32_t));
}

void LevelHistory::reserve(int lanes, int entriesPerLane)
{
    const auto size = chunksFor(lanes, entriesPerLane);
    if (heads.size() != size)
    {
        heads.assign(size, ChunkHead{});
        bodies.assign(size, ChunkBody{});
        returned.assign(size, -1);
    }
    clear();
}

void LevelHistory::clear() noexcept
{
    returnedCount = 0;
    neverUsed = 0;
    chunkOrder = {};
    lanes.fill(Lane{});
    for (int i = 0; i < maxLanes; ++i)
        spareLanes[(size_t) i] = (std::int16_t)(maxLanes - 1 - i);
    spareLaneCount = maxLanes;
    laneOrder = {};
    lanesInUse = 0;
    keptSince = std::numeric_limits<std::int64_t>::min();
}

void LevelHistory::add(std::int64_t timeline, float peak0, float peak1, std::int64_t taken) noexcept
{
    const float peak[2] = {countedPeak(peak0), countedPeak(peak1)};
    if (heads.empty() || timeline == noTimeline || (peak[0] == 0.0f && peak[1] == 0.0f))
        return;

    // Room first, as it may cost a lane: the lanes' order then holds until
    // the event has its place.
    if (returnedCount == 0 && neverUsed == heads.size())
        returned[returnedCount++] = dropOldestChunk();

    auto order = orderOfLaneFor(timeline);
    if (order >= 0 && lastByOrder[(size_t) order] == timeline &&
        joinNewest(byLast[(size_t) order], peak, taken))
        return;
    if (order < 0)
        order = newLane();
    append(byLast[(size_t) order], timeline, peak, taken);
    lastByOrder[(size_t) order] = timeline;
}

int LevelHistory::orderOfLaneFor(std::int64_t timeline) const noexcept
{
    // The lane ending nearest below the position, or at it: it stays sorted,
    // and the lanes stay as few as the order of arrival allows. A search
    // without branches, as Sends in changing order defeat their prediction.
    if (lanesInUse == 0)
        return -1;
    const auto* base = lastByOrder.data();
    for (auto n = (std::size_t) lanesInUse; n > 1;)
    {
        const auto half = n / 2;
        base = base[half] <= timeline ? base + half : base;
        n -= half;
    }
    return (int) (base - lastByOrder.data()) - (*base <= timeline ? 0 : 1);
}

bool LevelHistory::joinNewest(std::int16_t laneIndex, const float peak[2],
                              std::int64_t taken) noexcept
{
    // An event at the lane's newest position shares its entry when neither
    // outlives the other's level: taken in the same block, or at least as
    // loud on both channels (it then stands for both, for longer). A quieter
    // later one gets an entry of its own, so the louder one still goes in time.
    const auto c = lanes[(size_t) laneIndex].newest;
    auto& head = heads[(size_t) c];
    auto& entry = bodies[(size_t) c][(size_t) head.count - 1];
    if (entry.taken == taken)
        takeLarger(entry.peak, peak);
    else if (peak[0] >= entry.peak[0] && peak[1] >= entry.peak[1])
    {
        entry.peak[0] = peak[0];
        entry.peak[1] = peak[1];
        entry.taken = taken;
        if (head.count == 1)
            head.firstTaken = taken;
    }
    else
        return false;

    takeLarger(head.peak, peak);
    head.lastTaken = taken;
    chunkOrder.touch(heads, c);
    laneOrder.touch(lanes, laneIndex);
    return true;
}

int LevelHistory::newLane() noexcept
{
    if (spareLaneCount == 0)
    {
        // The lane written longest ago (a Send that has jumped away or
        // stopped) gives way, with all its chunks.
        const auto stalest = (std::int16_t) laneOrder.leastRecent;
        for (auto c = lanes[(size_t) stalest].oldest; c >= 0; c = heads[(size_t) c].newer)
        {
            chunkOrder.remove(heads, c);
            returned[returnedCount++] = c;
        }
        freeLane(stalest);
    }
    const auto chosen = spareLanes[(size_t) --spareLaneCount];
    // It ends below every other lane, so it comes first in the order.
    std::copy_backward(byLast.begin(), byLast.begin() + lanesInUse,
                       byLast.begin() + lanesInUse + 1);
    std::copy_backward(lastByOrder.begin(), lastByOrder.begin() + lanesInUse,
                       lastByOrder.begin() + lanesInUse + 1);
    byLast[0] = chosen;
    ++lanesInUse;
    laneOrder.append(lanes, chosen);
    return 0;
}

void LevelHistory::freeLane(std::int16_t lane) noexcept
{
    const auto at = std::find(byLast.begin(), byLast.begin() + lanesInUse, lane) - byLast.begin();
    std::copy(byLast.begin() + at + 1, byLast.begin() + lanesInUse, byLast.begin() + at);
    std::copy(lastByOrder.begin() + at + 1, lastByOrder.begin() + lanesInUse,
              lastByOrder.begin() + at);
    --lanesInUse;
    laneOrder.remove(lanes, lane);
    lanes[(size_t) lane] = Lane{};
    spareLanes[(size_t) spareLaneCount++] = lane;
}

void LevelHistory::append(std::int16_t laneIndex, std::int64_t timeline, const float peak[2],
                          std::int64_t taken) noexcept
{
    auto& lane = lanes[(size_t) laneIndex];
    if (lane.newest < 0 || heads[(size_t) lane.newest].count == chunkSize)
    {
        const auto c = takeChunk();
        auto& head = heads[(size_t) c];
        head.count = 0;
        head.peak[0] = head.peak[1] = 0.0f;
        head.older = lane.newest;
        head.newer = -1;
        head.lane = laneIndex;
        if (lane.newest >= 0)
            heads[(size_t) lane.newest].newer = c;
        else
        {
            lane.oldest = c;
            lane.first = timeline;
        }
        lane.newest = c;
        chunkOrder.append(heads, c);
    }

    const auto c = lane.newest;
    auto& head = heads[(size_t) c];
    if (head.count == 0)
    {
        head.first = timeline;
        head.firstTaken = taken;
    }
    bodies[(size_t) c][(size_t) head.count++] = Entry{timeline, taken, {peak[0], peak[1]}};
    head.last = timeline;
    head.lastTaken = taken;
    takeLarger(head.peak, peak);
    chunkOrder.touch(heads, c);
    laneOrder.touch(lanes, laneIndex);
}

std::int32_t LevelHistory::takeChunk() noexcept
{
    if (returnedCount > 0)
        return returned[--returnedCount];
    return (std::int32_t) neverUsed++;
}

std::int32_t LevelHistory::dropOldestChunk() noexcept
{
    // A lane's chunks were last written oldest first, so the chunk written
    // longest ago is the oldest of its lane.
    const auto c = chunkOrder.leastRecent;
    const auto laneIndex = (std::int16_t) heads[(size_t) c].lane;
    auto& lane = lanes[(size_t) laneIndex];
    chunkOrder.remove(heads, c);
    lane.oldest = heads[(size_t) c].newer;
    if (lane.oldest >= 0)
    {
        heads[(size_t) lane.oldest].older = -1;
        lane.first = heads[(size_t) lane.oldest].first;
    }
    else
        freeLane(laneIndex);
    return c;
}

void LevelHistory::forgetTakenBefore(std::int64_t since) noexcept
{
    keptSince = std::max(keptSince, since);
    // Chunks go in the order they were last written, which is the order of
    // their newest entries' times.
    while (!chunkOrder.empty() && heads[(size_t) chunkOrder.leastRecent].lastTaken < keptSince)
        returned[returnedCount++] = dropOldestChunk();
}

void LevelHistory::largestIn(std::int64_t lo, std::int64_t hi, float out[2]) const noexcept
{
    out[0] = out[1] = 0.0f;
    for (int i = lanesInUse - 1; i >= 0; --i)
    {
        if (lastByOrder[(size_t) i] < lo)
            break; // so do all lanes before it in the order
        const auto& lane = lanes[(size_t) byLast[(size_t) i]];
        if (lane.first > hi)
            continue;
        for (auto c = lane.newest; c >= 0;)
        {
            const auto& head = heads[(size_t) c];
            const auto older = head.older;
            if (head.first > hi)
            {
                c = older;
                continue;
            }
            if (head.last < lo)
                break;
            if (head.firstTaken >= keptSince && head.first >= lo && head.last <= hi)
                takeLarger(out, head.peak);
            else
                for (int e = 0; e < head.count; ++e)
                {
                    const auto& entry = bodies[(size_t) c][(size_t) e];
                    if (entry.taken >= keptSince && entry.timeline >= lo && entry.timeline <= hi)
                        takeLarger(out, entry.peak);
                }
            c = older;
        }
    }
}

} // namespace tarnwick
