// The reading half of the level bus: a Receiver turns the events of its four
// slots into one side-chain level per block, without ever blocking or writing.
#include "bus/SharedAtomics.h"
#include "bus/SharedAudioBus.h"

#include <algorithm>
#include <limits>
#include <type_traits>

namespace tarnwick
{
namespace
{
constexpr std::int32_t maxStandStillReads = 8;

// Every held level starts at 0.
void takeLarger(float& held, float candidate) noexcept
{
    held = std::max(held, countedPeak(candidate));
}
} // namespace

EventLook lookAtEvent(const BusSlot& slot, std::uint64_t n, LevelEventCopy& copy) noexcept
{
    const auto& record = slot.events[n % eventsPerSlot];
    const auto complete = 2 * n + 2;
    auto& sequence = const_cast<std::uint64_t&>(record.sequence);
    // What becomes of the event is decided by this one load: a second look
    // could find it completed since and give up an event never taken.
    const auto seen = shared(sequence).load(std::memory_order_acquire);
    if (seen != complete)
        return seen < complete ? EventLook::unfinished : EventLook::overwritten;

    // Acquire on the payload pairs with the writer's release stores: a value
    // from a newer write drags its odd sequence into the second load.
    auto load = [](const auto& field)
    {
        return shared(const_cast<std::remove_cvref_t<decltype(field)>&>(field))
            .load(std::memory_order_acquire);
    };
    copy.timelineSample = load(record.timelineSample);
    copy.numSamples = load(record.numSamples);
    copy.peak[0] = load(record.peak[0]);
    copy.peak[1] = load(record.peak[1]);
    // Once complete, only the writer of a newer lap changes the record.
    return shared(sequence).load(std::memory_order_relaxed) == complete ? EventLook::complete
                                                                        : EventLook::overwritten;
}

bool readLevelEvent(const BusSlot& slot, std::uint64_t n, LevelEventCopy& copy) noexcept
{
    return lookAtEvent(slot, n, copy) == EventLook::complete;
}

std::int64_t ReadingTime::keptSince() const noexcept
{
    // Counts while now - taken < life.
    return life > now ? std::numeric_limits<std::int64_t>::min() : now - life + 1;
}

namespace
{
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) noexcept
{
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
}

std::int64_t saturatingSubtract(std::int64_t a, std::int64_t b) noexcept
{
    std::int64_t difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference))
        return difference;
    return b > 0 ? std::numeric_limits<std::int64_t>::min()
                 : std::numeric_limits<std::int64_t>::max();
}

// Keeps what the slot gained since the last call, as taken now. An event
// still being written is looked at again on later calls until it completes or
// its record is reused, so a writer that dies in the middle holds nothing up.
void takeNewEvents(const BusSlot& slot, std::uint64_t writeCount, SlotHistory& history,
                   std::int64_t now) noexcept
{
    const std::uint64_t oldestInRing =
        writeCount > (std::uint64_t) eventsPerSlot ? writeCount - eventsPerSlot : 0;
    LevelEventCopy event{};
    // Whether event n must be looked at again.
    auto take = [&](std::uint64_t n)
    {
        const auto look = lookAtEvent(slot, n, event);
        if (look == EventLook::complete)
            history.levels.add(event.timelineSample, event.peak[0], event.peak[1], now);
        return look == EventLook::unfinished;
    };

    int waiting = 0;
    for (int i = 0; i < history.unfinishedCount; ++i)
    {
        const auto n = history.unfinished[(size_t) i];
        if (n >= oldestInRing && take(n))
            history.unfinished[(size_t) waiting++] = n;
    }
    // Every number waiting lies in the ring's last lap, so they always fit.
    history.unfinishedCount = waiting;

    for (auto n = std::max(history.nextEvent, oldestInRing); n < writeCount; ++n)
        if (take(n))
            history.unfinished[(size_t) history.unfinishedCount++] = n;
    history.nextEvent = std::max(history.nextEvent, writeCount);
}

bool readSlot(const BusSlot& slot, std::int64_t position, std::int64_t tolerance,
              std::int64_t lookahead, float out[2], SlotCursor& cursor, SlotHistory* history,
              const ReadingTime& time) noexcept
{
    out[0] = out[1] = 0.0f;

    const auto d = loadRelaxed(slot.writeCount);
    if (history != nullptr)
    {
        takeNewEvents(slot, d, *history, time.now);
        history->levels.forgetTakenBefore(time.keptSince());
    }
    if (d == 0)
        return false;

    const auto limit = std::min<std::uint64_t>(d, eventsPerSlot);
    auto eventNumber = [&](std::uint64_t i) { return d - i; };

    // Newest complete event not older than the cursor's floor.
    std::uint64_t found = 0;
    LevelEventCopy newest{};
    for (std::uint64_t i = 1; i <= limit && found == 0; ++i)
    {
        const auto n = eventNumber(i);
        if (n < cursor.floorCount)
            break;
        if (readLevelEvent(slot, n, newest))
            found = i;
    }
    if (found == 0)
        return false;

    if (position == noTimeline || newest.timelineSample == noTimeline)
    {
        if (d == cursor.lastCount)
            ++cursor.repeatCount;
        else
        {
            cursor.lastCount = d;
            cursor.repeatCount = 0;
        }
        if (cursor.repeatCount > maxStandStillReads)
            return false; // the writer has stopped

        takeLarger(out[0], newest.peak[0]);
        takeLarger(out[1], newest.peak[1]);
        return true;
    }

    // Whatever position a host reports, the bounds stay within 64 bits.
    const auto lo = saturatingSubtract(
        saturatingSubtract(position, std::max<std::int64_t>(lookahead, 0)), tolerance);
    const auto hi = saturatingAdd(position, tolerance);
    if (history != nullptr)
    {
        history->levels.largestIn(lo, hi, out);
        return out[0] > 0.0f || out[1] > 0.0f;
    }

    bool signal = false;
    auto accumulate = [&](const LevelEventCopy& event)
    {
        if (event.timelineSample == noTimeline || event.timelineSample < lo ||
            event.timelineSample > hi)
            return;
        takeLarger(out[0], event.peak[0]);
        takeLarger(out[1], event.peak[1]);
        signal = true;
    };

    accumulate(newest);
    for (auto i = found + 1; i <= limit; ++i)
    {
        const auto n = eventNumber(i);
        if (n < cursor.floorCount)
            break;
        LevelEventCopy event{};
        if (readLevelEvent(slot, n, event))
            accumulate(event);
    }
    return signal;
}
} // namespace

bool readBusSlot(const BusSlot& slot, std::int64_t position, std::int64_t tolerance,
                 std::int64_t lookahead, float out[2], SlotCursor& cursor) noexcept
{
    return readSlot(slot, position, tolerance, lookahead, out, cursor, nullptr, {});
}

bool readBusSlot(const BusSlot& slot, std::int64_t position, std::int64_t tolerance,
                 std::int64_t lookahead, float out[2], SlotCursor& cursor, SlotHistory& history,
                 const ReadingTime& time) noexcept
{
    return readSlot(slot, position, tolerance, lookahead, out, cursor, &history, time);
}

void SharedAudioBus::armCursor(int slot) noexcept
{
    if (header == nullptr || slot < 0 || slot >= numSlots)
        return;
    const auto w = loadRelaxed(slotAt(slot).writeCount);
    cursors[(size_t) slot] = {w, w, 0};
    // Its history goes with what the cursor will never read again.
    auto& history = historyFor(slot);
    if (history.slot == slot)
        history.slot = -1;
}

SlotHistory& SharedAudioBus::historyFor(int slot) noexcept
{
    return histories[(size_t) (slot / 4)];
}

namespace
{
// Every Send the registry can hold beside the Receiver.
constexpr int sendsBesideReceiver = numRegistryEntries - 1;

// Events one Send at the Receiver's block size can place in a window of the
// lookahead and twice the tolerance, with one to spare for how its blocks
// fall against the window's ends.
int eventsPerWindow(int longestLookahead, int maximumBlock) noexcept
{
    const auto block = (std::int64_t) std::max(maximumBlock, 1);
    const auto window = (std::int64_t) std::max(longestLookahead, 0) + 3 * block;
    return (int) std::min<std::int64_t>(window / block + 2, 1 << 20);
}
} // namespace

void SharedAudioBus::reserveHistory(int longestLookahead, int maximumBlock)
{
    for (auto& history : histories)
    {
        history.levels.reserve(sendsBesideReceiver,
                               eventsPerWindow(longestLookahead, maximumBlock));
        history.slot = -1;
    }
}

std::size_t SharedAudioBus::historyBytes(int longestLookahead, int maximumBlock) noexcept
{
    return (size_t) numSlots / 4 *
           (sizeof(SlotHistory) +
            LevelHistory::bytesFor(sendsBesideReceiver,
                                   eventsPerWindow(longestLookahead, maximumBlock)));
}

void SharedAudioBus::armAllCursors() noexcept
{
    for (int i = 0; i < numSlots; ++i)
        armCursor(i);
}

void SharedAudioBus::prepareReader(std::int32_t lookahead) noexcept
{
    armAllCursors();
    maxBlockSize = 0;
    lookaheadSamples = lookahead;
    readerClock = 0;
}

void SharedAudioBus::passBlockUnread(int blockSize) noexcept
{
    readerClock += std::max(blockSize, 0);
}

void SharedAudioBus::readBusLevels(float* out, int channels, const SlotMask& mask,
                                   std::int64_t position, int blockSize) noexcept
{
    const int k = std::min(channels, 2);
    for (int c = 0; c < k; ++c)
        out[c] = 0.0f;

    if (header == nullptr)
        return;

    maxBlockSize = std::max(maxBlockSize, blockSize);
    const std::int64_t tolerance = (std::int64_t) std::max(maxBlockSize, 0) * 3 / 2;
    // A level counts as long as one Send at these blocks keeps it in a ring,
    // or for the whole window where that is longer.
    const auto window = (std::int64_t) std::max(lookaheadSamples, 0) + 2 * tolerance;
    const ReadingTime time{
        readerClock, std::max((std::int64_t) eventsPerSlot * std::max(maxBlockSize, 1), window)};
    readerClock += std::max(blockSize, 0);

    for (int i = 0; i < numSlots; ++i)
    {
        if (!mask[(size_t) i])
            continue;
        float peaks[2];
        auto& cursor = cursors[(size_t) i];
        auto& history = historyFor(i);
        if (history.levels.isReserved() && history.slot != i)
        {
            // From the cursor's floor on, as the ring reading takes them.
            history.slot = i;
            history.nextEvent = cursor.floorCount;
            history.unfinishedCount = 0;
            history.levels.clear();
        }
        const bool signal =
            history.levels.isReserved()
                ? readBusSlot(slotAt(i), position, tolerance, lookaheadSamples, peaks, cursor,
                              history, time)
                : readBusSlot(slotAt(i), position, tolerance, lookaheadSamples, peaks, cursor);
        if (signal)
            for (int c = 0; c < k; ++c)
                takeLarger(out[c], peaks[c]);
    }
}

} // namespace tarnwick
