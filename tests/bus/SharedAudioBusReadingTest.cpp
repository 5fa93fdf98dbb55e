/*
 * Tests how a Receiver reads level events from slot 0 of a bus, both by calling readBusSlot
 * directly with a window around a position and through readBusLevels, which merges every slot of a
 * receiver channel. The fixture is parameterised on a bool. With false, readBusSlot sees only the
 * ring; with true, SetUp reserves history on the bus and in the fixture's SlotHistory, and that
 * history is passed to every read. Each test publishes events first and then reads them. rearm
 * moves the fixture's cursor and history past everything already written, so that a loop over
 * cases sees only the event it has just published.
 */
#include "BusTestSupport.h"
#include "bus/SharedAudioBus.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace tarnwick;

namespace
{
// A Receiver on channel 0 reads slots 0, 4, 8 and 12; these tests write slot 0.
// Each runs twice: reading the window from the ring alone, as before a
// Receiver's prepare, and from the history a prepared Receiver keeps.
class ReaderTest : public ::testing::TestWithParam<bool>
{
protected:
    SharedAudioBus bus{test::uniqueSuffix("reader")};
    // This reference into the mapped segment depends on bus being declared above it, because
    // members are initialised in declaration order.
    BusSlot& slot = bus.segment()->slots[0];
    SlotCursor cursor;
    SlotHistory history;
    // Both values start at -1, so a test can tell whether a read wrote both channels, for example
    // with the zeros expected from an empty slot.
    float out[2] = {-1.0f, -1.0f};

    void SetUp() override
    {
        if (!GetParam())
            return;
        // Only the history variant reaches this point; the ring variant leaves both the bus and
        // the fixture's history unreserved.
        bus.reserveHistory(48000, 512);
        history.levels.reserve(1, 1000);
    }

    void publish(std::int64_t t, float p0, float p1 = 0.0f)
    {
        // Every event goes to slot 0 with a block of 512 samples, so a Receiver on channel 0 can
        // see it.
        bus.publishLevelEvent(0, t, 512, p0, p1);
    }

    bool read(std::int64_t position, std::int64_t tolerance = 0, std::int64_t lookahead = 0)
    {
        // The two readBusSlot overloads differ only in the trailing SlotHistory argument, which is
        // chosen by the test parameter.
        return GetParam() ? readBusSlot(slot, position, tolerance, lookahead, out, cursor, history)
                          : readBusSlot(slot, position, tolerance, lookahead, out, cursor);
    }

    // What arming does for the bus's own cursors, for the fixture's cursor.
    void rearm()
    {
        // Setting the cursor from the slot's current writeCount makes every event published so far
        // count as consumed, so the next case starts empty.
        cursor = {slot.writeCount, slot.writeCount, 0};
        history.nextEvent = slot.writeCount;
        history.unfinishedCount = 0;
        history.levels.clear();
    }

    float levelAt(std::int64_t position, int blockSize, int channels = 2)
    {
        float levels[2] = {-1.0f, -1.0f};
        // readBusLevels looks at every slot that receiverSlotsFor(0) marks, and derives its
        // tolerance from blockSize.
        bus.readBusLevels(levels, channels, receiverSlotsFor(0), position, blockSize);
        // With one channel only levels[0] is compared, because levels[1] would still hold -1.
        return std::max(levels[0], channels > 1 ? levels[1] : 0.0f);
    }
};
} // namespace

TEST_P(ReaderTest, EmptySlotGivesNoSignal)
{
    EXPECT_FALSE(read(0));
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
}

TEST_P(ReaderTest, EventsBeforeArmingAreNeverRead)
{
    for (int i = 0; i < 300; ++i)
        publish(i, 1.0f);
    bus.armAllCursors();
    // The 300 events published before arming are hidden both without a timeline and at position
    // 299, where the last of them would lie inside the window.
    EXPECT_EQ(levelAt(noTimeline, 512), 0.0f);
    EXPECT_EQ(levelAt(299, 512), 0.0f);
    publish(300, 0.5f);
    EXPECT_EQ(levelAt(300, 512), 0.5f);
}

TEST_P(ReaderTest, RecordBeingWrittenOrLappedIsSkipped)
{
    publish(100, 0.25f);
    publish(101, 0.75f);
    auto& newest = slot.events[1];

    // A completed event n carries sequence 2*(n+1), so event 1 finishes at 4. An odd 3 marks it as
    // half-written, and the reader falls back to event 0.
    newest.sequence = 2 * 1 + 1; // event 1 is being written
    EXPECT_TRUE(read(noTimeline));
    EXPECT_EQ(out[0], 0.25f);

    // 2*(257)+2 = 516 is the sequence of event 257, one lap of 256 records later, which reuses
    // record 1, so the older event 0 is still the one taken.
    newest.sequence = 2 * (1 + 256) + 2; // a writer a lap ahead owns the record
    EXPECT_TRUE(read(noTimeline));
    EXPECT_EQ(out[0], 0.25f);
}

TEST_P(ReaderTest, WindowIncludesBothBoundsAndNothingOutside)
{
    const std::int64_t position = 10000, tolerance = 768, lookahead = 100;
    // With these numbers lo = 10000-100-768 = 9132 and hi = 10768, and both ends count as inside.
    const std::int64_t lo = position - lookahead - tolerance, hi = position + tolerance;
    struct Case
    {
        std::int64_t t;
        bool inside;
    };
    for (const auto& c : {Case{lo - 1, false}, Case{lo, true}, Case{hi, true}, Case{hi + 1, false}})
    {
        SCOPED_TRACE(c.t);
        publish(c.t, 0.5f, 0.25f);
        EXPECT_EQ(read(position, tolerance, lookahead), c.inside);
        EXPECT_EQ(out[0], c.inside ? 0.5f : 0.0f);
        EXPECT_EQ(out[1], c.inside ? 0.25f : 0.0f);
        // Without rearm, the next case would also see the events of earlier cases.
        rearm();
    }
}

// A host may report any position: the window's ends stop at the ends of the
// timeline instead of wrapping around it.
TEST_P(ReaderTest, WindowNearTheEndsOfTheTimelineStaysThere)
{
    constexpr auto lowest = std::numeric_limits<std::int64_t>::min() + 1;
    constexpr auto highest = std::numeric_limits<std::int64_t>::max();
    struct Case
    {
        std::int64_t event, position;
        bool inside;
    };
    // At highest-100 the tolerance of 768 reaches highest, while position-48000-768 at lowest
    // would overflow if it were not clamped.
    for (const auto& c : {Case{lowest, lowest, true}, Case{lowest + 10, lowest + 5, true},
                          Case{highest, highest - 100, true}, Case{highest, lowest, false},
                          Case{lowest, highest, false}})
    {
        SCOPED_TRACE(c.event);
        SCOPED_TRACE(c.position);
        publish(c.event, 0.5f);
        EXPECT_EQ(read(c.position, 768, 48000), c.inside);
        EXPECT_EQ(out[0], c.inside ? 0.5f : 0.0f);
        rearm();
    }
}

TEST_P(ReaderTest, WindowTakesLargestPeakPerChannelAndIgnoresNaN)
{
    publish(1000, 0.2f, 0.9f);
    publish(1100, 0.7f, 0.1f);
    publish(1200, std::nanf(""), std::nanf(""));
    publish(5000, 1.0f, 1.0f); // far outside
    // The window is 900..1300, so the event at 5000 is excluded. Per channel the largest peaks are
    // max(0.2,0.7)=0.7 and max(0.9,0.1)=0.9, and the NaN event adds nothing.
    EXPECT_TRUE(read(1100, 200));
    EXPECT_EQ(out[0], 0.7f);
    EXPECT_EQ(out[1], 0.9f);
}

// A damaged or older writer may leave a peak that is no finite number: with a timeline and
// without, in the window and alone, it counts as 0, so the envelope and meters stay finite.
TEST_P(ReaderTest, APeakThatIsNotFiniteCountsAsZero)
{
    const float inf = std::numeric_limits<float>::infinity();
    for (const float bad : {std::nanf(""), inf, -inf})
    {
        SCOPED_TRACE(bad);
        rearm();
        publish(1000, 0.3f, bad);
        publish(1100, bad, bad);
        EXPECT_TRUE(read(1100, 200));
        EXPECT_EQ(out[0], 0.3f);
        EXPECT_EQ(out[1], 0.0f);

        rearm();
        publish(noTimeline, bad, 0.4f);
        EXPECT_TRUE(read(noTimeline));
        EXPECT_EQ(out[0], 0.0f);
        EXPECT_EQ(out[1], 0.4f);

        // Arming first makes readBusLevels count only the two bad events published after it.
        bus.armAllCursors();
        publish(2000, bad, bad);
        EXPECT_EQ(levelAt(2000, 512), 0.0f);
        publish(noTimeline, bad, bad);
        EXPECT_EQ(levelAt(noTimeline, 512), 0.0f);
    }
}

TEST_P(ReaderTest, NegativeLookaheadCountsAsZero)
{
    publish(900, 0.5f);
    // A lookahead of -500 is treated as 0, giving the window 950..1050 without 900, whereas a
    // lookahead of 100 gives 850..1050 with 900.
    EXPECT_FALSE(read(1000, 50, -500));
    EXPECT_TRUE(read(1000, 50, 100));
}

TEST_P(ReaderTest, ToleranceIsOneAndAHalfOfLargestBlockSincePrepare)
{
    bus.prepareReader(0);
    publish(1000 - 768, 0.5f);
    // With a block of 512 the tolerance is 1.5*512 = 768, so an event at 1000-768 = 232 lies
    // exactly on the lower bound.
    EXPECT_EQ(levelAt(1000, 512), 0.5f);

    bus.prepareReader(0);
    publish(1000 - 769, 0.5f);
    EXPECT_EQ(levelAt(1000, 512), 0.0f) << "one sample beyond 768";
    EXPECT_EQ(levelAt(1000, 1024), 0.5f) << "a 1024 block widens it to 1536";
    EXPECT_EQ(levelAt(1000, 64), 0.5f) << "and it stays wide until the next prepare";

    bus.prepareReader(0);
    publish(1000 - 769, 0.5f);
    // A new prepare forgets the 1024 block, so the tolerance falls back to 768 and the event at
    // 231 drops out again.
    EXPECT_EQ(levelAt(1000, 512), 0.0f);
}

TEST_P(ReaderTest, PrepareTakesTheReadersLookahead)
{
    bus.prepareReader(4800);
    // The lookahead is 4800 and a block of 64 gives a tolerance of 96, so the window starts at
    // 10000-4800-96 = 5104, where the event lies.
    publish(10000 - 4800 - 96, 0.5f);
    EXPECT_EQ(levelAt(10000, 64), 0.5f);
}

TEST_P(ReaderTest, WithoutTimelineNewestEventHoldsForEightStillReadsThenStops)
{
    bus.publishLevelEvent(0, noTimeline, 512, 0.3f, 0.0f);
    bus.publishLevelEvent(0, noTimeline, 512, 0.6f, 0.0f);
    // Reading 0 takes the newest event, 0.6, not 0.3. Readings 1 to 8 are the eight unchanged
    // readings that still report it.
    for (int reading = 0; reading <= 8; ++reading)
    {
        SCOPED_TRACE(reading);
        EXPECT_TRUE(read(noTimeline));
        EXPECT_EQ(out[0], 0.6f);
    }
    EXPECT_FALSE(read(noTimeline)) << "ninth unchanged reading in a row";
    EXPECT_FALSE(read(noTimeline));

    bus.publishLevelEvent(0, noTimeline, 512, 0.1f, 0.0f);
    // A fresh event ends the silence at once and restarts the count.
    EXPECT_TRUE(read(noTimeline));
    EXPECT_EQ(out[0], 0.1f);
}

TEST_P(ReaderTest, EitherSideWithoutTimelineTakesNewestEvent)
{
    publish(123456, 0.4f);
    EXPECT_TRUE(read(noTimeline)) << "reader has no position";
    bus.publishLevelEvent(0, noTimeline, 512, 0.8f, 0.0f);
    // The newest event is taken as soon as either side lacks a position, here the event at
    // noTimeline against reader position 0.
    EXPECT_TRUE(read(0)) << "writer had no position";
    EXPECT_EQ(out[0], 0.8f);
}

TEST_P(ReaderTest, PositionsAreComparedAsRawSampleCounts)
{
    // A Send at 96 kHz and a Receiver at 48 kHz: no conversion happens.
    bus.announceSampleRate(96000.0);
    publish(96000, 0.5f);
    // The event sample 96000 is not scaled by the announced rate, so position 48000 misses it.
    EXPECT_EQ(levelAt(48000, 512), 0.0f);
    EXPECT_EQ(levelAt(96000, 512), 0.5f);
}

TEST_P(ReaderTest, MonoReaderUsesOnlyFirstPeak)
{
    publish(0, 0.2f, 0.9f);
    float levels[2] = {-1.0f, -7.0f};
    bus.readBusLevels(levels, 1, receiverSlotsFor(0), 0, 512);
    EXPECT_EQ(levels[0], 0.2f);
    EXPECT_EQ(levels[1], -7.0f) << "only the reader's own channels are written";
}

TEST_P(ReaderTest, ReceiverSeesOnlyTheSlotsOfItsChannel)
{
    bus.publishLevelEvent(1, 0, 512, 0.9f, 0.0f);  // channel 1's slot of bus 0
    // Slot 4*bus+channel: slot 1 belongs to channel 1 of bus 0, and slot 12 to channel 0 of bus 3,
    // which receiver channel 0 reads.
    bus.publishLevelEvent(12, 0, 512, 0.4f, 0.0f); // channel 0's slot of bus 3
    EXPECT_EQ(levelAt(0, 512), 0.4f);
}

// Each test runs once per parameter value, named FromRing for false and FromHistory for true.
INSTANTIATE_TEST_SUITE_P(Window, ReaderTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "FromHistory" : "FromRing"; });
