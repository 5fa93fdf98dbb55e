#pragma once

#include "bus/BusLayout.h"
#include "bus/LevelHistory.h"
#include "bus/SharedMemoryBlock.h"

#include <array>
#include <cstdint>
#include <limits>

namespace tarnwick
{

/** An instance's reading position in one slot ring. */
struct SlotCursor
{
    std::uint64_t floorCount = 0; // events numbered below are never read
    std::uint64_t lastCount = 0;  // writeCount at the previous read without a timeline
    std::int32_t repeatCount = 0; // such reads in a row that found writeCount unchanged
};

using SlotMask = std::array<bool, numSlots>;

/** What a Receiver has taken off one slot since its cursor was last armed. */
struct SlotHistory
{
    int slot = -1;               // the slot it holds; -1 for none
    std::uint64_t nextEvent = 0; // events numbered below it have been looked at
    std::array<std::uint64_t, eventsPerSlot> unfinished{}; // seen while still being written
    int unfinishedCount = 0;
    LevelHistory levels;
};

/**
    The level bus every processor maps: Sends write one level event per block
    into the four slots of their bus, Receivers read the four slots of their
    receive channel. Every operation does nothing while the bus is not mapped.
*/
class SharedAudioBus
{
public:
    static constexpr const char* defaultSuffix = "SharedAudioBus_v7";

    /** Maps the named bus and takes part in its one-time initialisation. The
        suffix only varies in tests, which need buses of their own. */
    explicit SharedAudioBus(const juce::String& suffix = defaultSuffix);
    ~SharedAudioBus() = default;

    SharedAudioBus(const SharedAudioBus&) = delete;
    SharedAudioBus& operator=(const SharedAudioBus&) = delete;

    bool isMapped() const noexcept { return header != nullptr; }

    /** Whether this instance won the race to prepare the segment. */
    bool preparedSegment() const noexcept { return prepared; }

    /** The mapped segment; null when the bus is not mapped. */
    BusSegment* segment() const noexcept { return header; }

    /** Start of the instance registry; null when the bus is not mapped. */
    InstanceEntry* registryEntries() const noexcept;

    // Writing (Send audio thread) ------------------------------------------
    void publishLevelEvent(int slot, std::int64_t timelineSample, std::int32_t numSamples,
                           float peak0, float peak1) noexcept;
    void announceSampleRate(double rate) noexcept;
    /** Slot 0's announced rate; NaN when the bus is not mapped. */
    double announcedSampleRate() const noexcept;

    // Reading (Receiver audio thread) ---------------------------------------
    void armCursor(int slot) noexcept;
    void armAllCursors() noexcept;
    /** What every prepareToPlay does: re-arms all cursors, forgets the block
        sizes seen and takes the reader's new lookahead. */
    void prepareReader(std::int32_t lookaheadSamples) noexcept;
    /** Gives each of the four slots a Receiver reads a history of its own,
        sized for every Send the registry can hold beside it and a window of
        `longestLookahead` samples at blocks of up to `maximumBlock`. Allocates:
        never on the audio thread. Until it has run, the window is read from
        the ring alone. */
    void reserveHistory(int longestLookahead, int maximumBlock);
    /** What reserveHistory takes for these sizes, for all four slots. */
    static std::size_t historyBytes(int longestLookahead, int maximumBlock) noexcept;
    /** A block the reader did not read (a bypassed Receiver): what it kept
        ages all the same, as the rings went on turning. */
    void passBlockUnread(int blockSize) noexcept;
    /** The reader's delay changed between two prepares (audio thread). */
    void setReaderLookahead(std::int32_t lookahead) noexcept { lookaheadSamples = lookahead; }
    void readBusLevels(float* out, int channels, const SlotMask& mask, std::int64_t position,
                       int blockSize) noexcept;

    const SlotCursor& cursor(int slot) const noexcept { return cursors[(size_t) slot]; }

private:
    void attach();
    BusSlot& slotAt(int slot) const noexcept;
    SlotHistory& historyFor(int slot) noexcept;

    SharedMemoryBlock block;
    BusSegment* header = nullptr;
    bool prepared = false;
    std::array<SlotCursor, numSlots> cursors{};
    std::int32_t maxBlockSize = 0;
    std::int32_t lookaheadSamples = 0;
    // Samples the reader has processed since it was prepared, read or not.
    std::int64_t readerClock = 0;
    // One per bus: a Receiver reads one slot of each.
    std::array<SlotHistory, numSlots / 4> histories;
};

/** A copy of one complete level event. */
struct LevelEventCopy
{
    std::int64_t timelineSample = noTimeline;
    std::int32_t numSamples = 0;
    float peak[2] = {0.0f, 0.0f};
};

enum class EventLook
{
    complete,    // copied whole
    unfinished,  // its writer has taken its number and not yet completed it
    overwritten, // the ring has moved on past it
};

/** Copies event number n out of its record, if the record held that complete
    event before and after the copy (never a torn or reused record). */
EventLook lookAtEvent(const BusSlot& slot, std::uint64_t n, LevelEventCopy& copy) noexcept;
bool readLevelEvent(const BusSlot& slot, std::uint64_t n, LevelEventCopy& copy) noexcept;

/** When a reading happens, on the reader's own clock (samples it has
    processed since it was prepared), and for how many samples of that clock
    a level it takes off the bus goes on counting. */
struct ReadingTime
{
    std::int64_t now = 0;
    std::int64_t life = std::numeric_limits<std::int64_t>::max();

    /** The earliest taking time that still counts. */
    std::int64_t keptSince() const noexcept;
};

/** One slot's contribution for a block: the peaks of the events that match
    the reader's position, or of the newest event when there is no timeline;
    a peak that is not a finite positive number counts as 0. Returns false,
    with out zeroed, when the slot gives no signal. */
bool readBusSlot(const BusSlot& slot, std::int64_t position, std::int64_t tolerance,
                 std::int64_t lookahead, float out[2], SlotCursor& cursor) noexcept;

/** The same reading with its window taken from the history instead of the
    ring: first every complete event the slot gained since the last call
    (and every one then still being written that has completed since) goes
    into the history as taken now, and what was taken longer ago than its
    life is forgotten. Returns whether a peak counted. */
bool readBusSlot(const BusSlot& slot, std::int64_t position, std::int64_t tolerance,
                 std::int64_t lookahead, float out[2], SlotCursor& cursor, SlotHistory& history,
                 const ReadingTime& time = {}) noexcept;

/** The slots a Send on bus b writes and a Receiver on channel r reads. */
SlotMask sendSlotsFor(int busChoice) noexcept;
SlotMask receiverSlotsFor(int receiveChoice) noexcept;

} // namespace tarnwick
