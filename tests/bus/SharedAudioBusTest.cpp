/*
 * Tests SharedAudioBus as a whole. The first instance under a name prepares the segment, and later
 * ones attach to it as they find it. The tests check how publishLevelEvent numbers events in a
 * slot's 256-record ring, how a sample rate is announced, and how send slots and receiver slots
 * pair up. They also check that a bus that cannot map does nothing. The process tests start
 * PeerProcess helpers at a shared realtime moment and parse the fields of their output. The thread
 * test runs the same writer/reader race inside one process.
 */
#include "bus/SharedAudioBus.h"
#include "BusTestSupport.h"
#include "bus/SharedAtomics.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace tarnwick;

TEST(SharedAudioBus, FirstInstancePreparesSegmentSecondUsesIt)
{
    const auto suffix = test::uniqueSuffix("bus");
    SharedAudioBus first(suffix);
    ASSERT_TRUE(first.isMapped());
    EXPECT_TRUE(first.preparedSegment());

    const auto* seg = first.segment();
    // An initState of 2 is what a finished preparation leaves, as the stuck-segment test below
    // also relies on.
    EXPECT_EQ(seg->header.initState, 2);
    EXPECT_EQ(seg->header.busMagic, 0x4E525437);
    for (const auto& slot : seg->slots)
        for (const auto& event : slot.events)
        {
            // Every record of every slot must start with no timeline and sequence 0, so no reader
            // can take it as a written event.
            ASSERT_EQ(event.timelineSample, noTimeline);
            ASSERT_EQ(event.sequence, 0u);
        }

    SharedAudioBus second(suffix);
    ASSERT_TRUE(second.isMapped());
    // The second instance attaches to the prepared segment without preparing it again, which keeps
    // the first instance's data.
    EXPECT_FALSE(second.preparedSegment());
    EXPECT_EQ(second.segment()->header.initState, 2);
}

TEST(SharedAudioBus, WriteRuleNumbersEventsAndWrapsAtTheRingSize)
{
    const auto suffix = test::uniqueSuffix("write");
    SharedAudioBus bus(suffix);
    auto& slot = bus.segment()->slots[5];

    bus.publishLevelEvent(5, 1000, 512, 0.5f, 0.25f);
    EXPECT_EQ(slot.writeCount, 1u);
    // Event 0 in its finished state carries sequence 2*(0+1) = 2.
    EXPECT_EQ(slot.events[0].sequence, 2u);
    EXPECT_EQ(slot.events[0].timelineSample, 1000);
    EXPECT_EQ(slot.events[0].numSamples, 512);
    EXPECT_EQ(slot.events[0].peak[0], 0.5f);
    EXPECT_EQ(slot.events[0].peak[1], 0.25f);

    for (int i = 1; i <= 256; ++i)
        bus.publishLevelEvent(5, 1000 + i, 64, 0.0f, 0.0f);
    EXPECT_EQ(slot.writeCount, 257u);
    // Event 256 falls on record 256 % 256 = 0 and finishes with 2*257 = 514, while record 1 still
    // holds event 1 with sequence 2*2 = 4.
    EXPECT_EQ(slot.events[0].sequence, 514u) << "event 256 reuses record 0";
    EXPECT_EQ(slot.events[0].timelineSample, 1256);
    EXPECT_EQ(slot.events[1].sequence, 4u);

    // Out-of-range slots are ignored rather than written past the segment.
    bus.publishLevelEvent(16, 0, 1, 1.0f, 1.0f);
    bus.publishLevelEvent(-1, 0, 1, 1.0f, 1.0f);
}

TEST(SharedAudioBus, SampleRateIsAnnouncedInEverySlot)
{
    SharedAudioBus bus(test::uniqueSuffix("rate"));
    bus.announceSampleRate(48000.0);
    for (const auto& slot : bus.segment()->slots)
        EXPECT_EQ(slot.sampleRate, 48000.0);
    EXPECT_EQ(bus.announcedSampleRate(), 48000.0);
}

TEST(SharedAudioBus, SlotRuleMakesEveryReceiverMeetEverySendInExactlyOneSlot)
{
    for (int b = 0; b < 4; ++b)
        for (int r = 0; r < 4; ++r)
        {
            // Checks every pairing of bus b and receiver channel r for the number of slots marked
            // in both masks, and for where the shared one sits.
            const auto send = sendSlotsFor(b), receive = receiverSlotsFor(r);
            int shared = 0, where = -1;
            for (int s = 0; s < numSlots; ++s)
                if (send[(size_t) s] && receive[(size_t) s])
                    ++shared, where = s;
            EXPECT_EQ(shared, 1);
            // For example, bus 2 and receiver channel 1 must meet in slot 9.
            EXPECT_EQ(where, 4 * b + r);
        }
}

TEST(SharedAudioBus, UnmappedBusDoesNothing)
{
    const auto suffix = test::uniqueSuffix("unmapped");
    SharedMemoryBlock squatter;
    // The 16-byte object is created first under the bus's name, so the bus finds an object too
    // small to map.
    squatter.openOrCreate(suffix, 16); // too small for a bus
    SharedAudioBus bus(suffix);
    EXPECT_FALSE(bus.isMapped());
    EXPECT_EQ(bus.registryEntries(), nullptr);
    bus.publishLevelEvent(0, 0, 64, 1.0f, 1.0f);
    bus.announceSampleRate(44100.0);
    float levels[2] = {9.0f, 9.0f};
    bus.readBusLevels(levels, 2, receiverSlotsFor(0), 0, 64);
    // Even unmapped, readBusLevels overwrites the 9.0 placeholders with zeros.
    EXPECT_EQ(levels[0], 0.0f);
    EXPECT_EQ(levels[1], 0.0f);
}

TEST(SharedAudioBusProcesses, SimultaneousAttachElectsExactlyOnePreparer)
{
    const auto suffix = test::uniqueSuffix("race");
    // A start 300 ms ahead lets all eight peers try to attach at about the same moment.
    const auto start = std::to_string(test::realtimeMs() + 300);
    std::vector<std::unique_ptr<test::PeerProcess>> peers;
    for (int i = 0; i < 8; ++i)
        peers.push_back(std::make_unique<test::PeerProcess>(
            std::vector<std::string>{"attach", suffix, start, "60000"}));

    // Every peer holds the segment until all have attached: one that a loaded
    // machine starts late must still find it, not a fresh one of its own.
    int preparers = 0;
    for (auto& p : peers)
    {
        const auto line = p->readLine();
        EXPECT_EQ(test::fieldValue(line, "ready"), 1) << line;
        // Each peer reports prepared as 0 or 1, so the sum counts the preparers.
        preparers += (int) test::fieldValue(line, "prepared");
    }
    EXPECT_EQ(preparers, 1);
    for (auto& p : peers)
    {
        p->kill(SIGTERM);
        // A peer that exits cleanly after SIGTERM returns 0.
        EXPECT_EQ(p->wait(), 0);
    }
}

TEST(SharedAudioBusProcesses, StuckSegmentIsWaitedForWhileHeldAndReplacedOnceUnheld)
{
    const auto suffix = test::uniqueSuffix("stuck");
    {
        SharedAudioBus bus(suffix);
        // Setting initState back to 1 makes the live segment look like a preparation that never
        // finished.
        storeRelaxed(bus.segment()->header.initState, 1);
        // While a holder lives, a newcomer waits its 500 polls and uses it as found.
        const auto before = std::chrono::steady_clock::now();
        SharedAudioBus waiter(suffix);
        // The waiter must spend at least 500 ms polling before it takes the segment as it is.
        EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
        EXPECT_TRUE(waiter.isMapped());
        EXPECT_FALSE(waiter.preparedSegment());
    }
    // Both handles above are closed by now, so the next instance finds no holder and prepares a
    // fresh segment.
    SharedAudioBus next(suffix);
    EXPECT_TRUE(next.preparedSegment()) << "the stuck segment went with its last holder";
    EXPECT_EQ(next.segment()->header.initState, 2);
}

TEST(SharedAudioBusProcesses, ReadersInOtherProcessesNeverAcceptTornEvents)
{
    const auto suffix = test::uniqueSuffix("torn");
    // keepAlive holds the segment for the whole run, so writers and readers that start or end at
    // different times still share it.
    SharedAudioBus keepAlive(suffix);
    const auto startMs = test::realtimeMs() + 300;
    const auto start = std::to_string(startMs), duration = std::string("2000");

    std::vector<std::unique_ptr<test::PeerProcess>> writers, readers;
    for (int seed = 1; seed <= 2; ++seed)
        writers.push_back(std::make_unique<test::PeerProcess>(std::vector<std::string>{
            "write", suffix, "3", std::to_string(seed), start, duration, "500"}));
    for (int i = 0; i < 2; ++i)
        readers.push_back(std::make_unique<test::PeerProcess>(
            std::vector<std::string>{"read", suffix, "3", start, duration}));

    for (auto& w : writers)
    {
        ASSERT_EQ(w->wait(), 0);
        // Each writer must report more than 500 written events.
        EXPECT_GT(test::fieldValue(w->output(), "written"), 500);
    }
    for (auto& r : readers)
    {
        ASSERT_EQ(r->wait(), 0);
        const auto out = r->output();
        EXPECT_GT(test::fieldValue(out, "accepted"), 10000) << out;
        EXPECT_GT(test::fieldValue(out, "levels"), 0) << out;
        // The core assertion is that no reader accepted an event whose fields disagree.
        EXPECT_EQ(test::fieldValue(out, "inconsistent"), 0) << out;
    }
}

// The same race within one process, so ThreadSanitizer sees both sides.
TEST(SharedAudioBusThreads, ConcurrentWritersAndReaderKeepEventsWhole)
{
    const auto suffix = test::uniqueSuffix("threads");
    SharedAudioBus writerBus(suffix), readerBus(suffix);
    std::atomic<bool> stop{false};

    // One writer per slot at full speed: a writer cannot lap itself, so every
    // rejected or accepted copy is down to the sequence lock alone.
    auto writer = [&](int slot)
    {
        // Every field is derived from t, so a copy that mixes two writes breaks at least one of
        // the relations checked below.
        for (std::int64_t t = 0; !stop.load(); ++t)
            writerBus.publishLevelEvent(slot, t, (std::int32_t)(t % 977), (float) (t & 0xff),
                                        (float) (t & 0xff) + 0.5f);
    };
    std::thread w1(writer, 0), w2(writer, 1);

    long long accepted = 0, bad = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    for (int round = 0; std::chrono::steady_clock::now() < until; ++round)
    {
        // Rounds alternate between the two writers' slots, 0 and 1.
        const auto& ring = readerBus.segment()->slots[round % 2];
        const auto d = loadRelaxed(ring.writeCount);
        // Only the last 256 events can still be in the ring. Older numbers are skipped, because
        // their records have been overwritten.
        for (auto n = d > 256 ? d - 256 : 0; n < d; ++n)
        {
            LevelEventCopy e;
            // readLevelEvent returns false for a copy it cannot vouch for, and such copies are
            // neither accepted nor counted as bad.
            if (!readLevelEvent(ring, n, e))
                continue;
            ++accepted;
            bad += e.numSamples == (std::int32_t)(e.timelineSample % 977) &&
                           e.peak[0] == (float) (e.timelineSample & 0xff) &&
                           e.peak[1] == e.peak[0] + 0.5f
                       ? 0
                       : 1;
        }
    }
    // The writers loop until stop is set, so the joins below only return after this store.
    stop = true;
    w1.join();
    w2.join();
    EXPECT_GT(accepted, 0);
    EXPECT_EQ(bad, 0);
}
