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
    return chunksFor(lanes, entriesPerLane) * (sizeof(Chunk) + sizeof(std::int32_t));
}

void LevelHistory::reserve(int lanes, int entriesPerLane)
{
    const auto size = chunksFor(lanes, entriesPerLane);
    if (chunks.size() != size)
    {
        chunks.assign(size, Chunk{});
        returned.assign(size, -1);
    }
    clear();
}

void LevelHistory::clear() noexcept
{
    lanes.fill(Lane{});
    lanesInUse = 0;
    returnedCount = 0;
    neverUsed = 0;
    clock = 0;
}

void LevelHistory::add(std::int64_t timeline, float peak0, float peak1) noexcept
{
    const float peak[2] = {countedPeak(peak0), countedPeak(peak1)};
    if (chunks.empty() || timeline == noTimeline || (peak[0] == 0.0f && peak[1] == 0.0f))
        return;
    ++clock;

    const auto order = orderOfLaneFor(timeline);
    if (order < 0)
    {
        append(newLane(), timeline, peak);
        return;
    }
    const auto laneIndex = byLast[(size_t) order];
    auto& lane = lanes[(size_t) laneIndex];
    if (lane.last != timeline)
    {
        append(laneIndex, timeline, peak);
        return;
    }
    // Same position as the lane's newest entry: one entry holds both.
    auto& chunk = chunks[(size_t) lane.newest];
    takeLarger(chunk.entries[(size_t) chunk.count - 1].peak, peak);
    takeLarger(chunk.peak, peak);
    chunk.written = lane.written = clock;
}

int LevelHistory::orderOfLaneFor(std::int64_t timeline) const noexcept
{
    // The lane ending nearest below the position: it stays sorted, and the
    // lanes stay as few as the order of arrival allows.
    const auto end = byLast.begin() + lanesInUse;
    const auto above = std::upper_bound(byLast.begin(), end, timeline,
                                        [this](std::int64_t t, std::int16_t lane)
                                        { return t < lanes[(size_t) lane].last; });
    return (int) (above - byLast.begin()) - 1;
}

std::int16_t LevelHistory::newLane() noexcept
{
    // It ends below every other lane, so it comes first in the order.
    std::int16_t chosen = -1;
    if (lanesInUse < maxLanes)
    {
        for (std::int16_t i = 0; i < maxLanes && chosen < 0; ++i)
            if (!lanes[(size_t) i].inUse())
                chosen = i;
    }
    else
    {
        // The lane written longest ago (a Send that has jumped away or
        // stopped) gives way.
        chosen = 0;
        for (std::int16_t i = 1; i < maxLanes; ++i)
            if (lanes[(size_t) i].written < lanes[(size_t) chosen].written)
                chosen = i;
        auto& lane = lanes[(size_t) chosen];
        for (auto c = lane.oldest; c >= 0; c = chunks[(size_t) c].newer)
            returned[returnedCount++] = c;
        unlist(chosen);
        lane = Lane{};
    }
    std::copy_backward(byLast.begin(), byLast.begin() + lanesInUse,
                       byLast.begin() + lanesInUse + 1);
    byLast[0] = chosen;
    ++lanesInUse;
    return chosen;
}

void LevelHistory::unlist(std::int16_t lane) noexcept
{
    const auto end = byLast.begin() + lanesInUse;
    const auto at = std::find(byLast.begin(), end, lane);
    std::copy(at + 1, end, at);
    --lanesInUse;
}

void LevelHistory::append(std::int16_t laneIndex, std::int64_t timeline,
                          const float peak[2]) noexcept
{
    auto& lane = lanes[(size_t) laneIndex];
    if (lane.newest < 0 || chunks[(size_t) lane.newest].count == chunkSize)
    {
        // Taken first: it may come from this very lane's oldest end.
        const auto c = takeChunk(laneIndex);
        auto& chunk = chunks[(size_t) c];
        chunk.count = 0;
        chunk.peak[0] = chunk.peak[1] = 0.0f;
        chunk.older = lane.newest;
        chunk.newer = -1;
        if (lane.newest >= 0)
            chunks[(size_t) lane.newest].newer = c;
        else
        {
            lane.oldest = c;
            lane.first = timeline;
        }
        lane.newest = c;
    }

    auto& chunk = chunks[(size_t) lane.newest];
    chunk.entries[(size_t) chunk.count++] = Entry{timeline, {peak[0], peak[1]}};
    takeLarger(chunk.peak, peak);
    chunk.written = lane.written = clock;
    lane.last = timeline;
}

std::int32_t LevelHistory::takeChunk(std::int16_t appending) noexcept
{
    if (returnedCount > 0)
        return returned[--returnedCount];
    if (neverUsed < chunks.size())
        return (std::int32_t) neverUsed++;

    // A lane's oldest chunk was written before its others, so the oldest
    // chunk of all is the oldest of some lane.
    std::int16_t stalest = -1;
    for (int i = 0; i < lanesInUse; ++i)
    {
        const auto lane = byLast[(size_t) i];
        const auto oldest = lanes[(size_t) lane].oldest;
        if (oldest >= 0 &&
            (stalest < 0 || chunks[(size_t) oldest].written <
                                chunks[(size_t) lanes[(size_t) stalest].oldest].written))
            stalest = lane;
    }
    auto& lane = lanes[(size_t) stalest];
    const auto c = lane.oldest;
    lane.oldest = chunks[(size_t) c].newer;
    if (lane.oldest >= 0)
    {
        chunks[(size_t) lane.oldest].older = -1;
        lane.first = chunks[(size_t) lane.oldest].entries[0].timeline;
    }
    else if (stalest == appending)
        lane.newest = -1; // refilled at once, at its place in the order
    else
    {
        unlist(stalest);
        lane = Lane{};
    }
    return c;
}

void LevelHistory::largestIn(std::int64_t lo, std::int64_t hi, float out[2]) const noexcept
{
    out[0] = out[1] = 0.0f;
    for (int i = lanesInUse - 1; i >= 0; --i)
    {
        const auto& lane = lanes[(size_t) byLast[(size_t) i]];
        if (lane.last < lo)
            break; // so do all lanes before it in the order
        if (lane.first > hi || lane.newest < 0)
            continue;
        for (auto c = lane.newest; c >= 0;)
        {
            const auto& chunk = chunks[(size_t) c];
            c = chunk.older;
            const auto first = chunk.entries[0].timeline;
            const auto last = chunk.entries[(size_t) chunk.count - 1].timeline;
            if (first > hi)
                continue;
            if (last < lo)
                break;
            if (first >= lo && last <= hi)
            {
                takeLarger(out, chunk.peak);
                continue;
            }
            for (int e = 0; e < chunk.count; ++e)
            {
                const auto& entry = chunk.entries[(size_t) e];
                if (entry.timeline >= lo && entry.timeline <= hi)
                    takeLarger(out, entry.peak);
            }
        }
    }
}

} // namespace tarnwick
