// A prepared Receiver reads its window from a history of what it took off its
// slots. Checked block by block against two readers: the ring reading (the
// window read off the ring alone, which loses what several Sends on a slot
// push out of it) and a reader that keeps every event published for as long
// as one Send at the Receiver's blocks leaves it in a ring, or for the whole
// window where that is longer.
#include "BusTestSupport.h"
#include "bus/SharedAtomics.h"
#include "bus/SharedAudioBus.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <thread>
#include <vector>

using namespace tarnwick;

namespace
{
constexpr std::int64_t start = 1'000'000;

struct Published
{
    std::int64_t timeline;
    float peak[2];
    int takenAt; // the Receiver block that takes it off the bus
};

// Sends publishing into slot 0, which a Receiver on channel 0 reads, and
// the three readers of it.
class HistoryReading : public ::testing::Test
{
protected:
    const std::string suffix = test::uniqueSuffix("history");
    SharedAudioBus bus{suffix};
    BusSlot& slot = bus.segment()->slots[0];
    std::vector<Published> published;
    SlotCursor ringCursor;
    int blockSize = 512;
    int lookahead = 0;
    int reads = 0;

    void prepare(int receiverBlock, int lookaheadSamples)
    {
        blockSize = receiverBlock;
        lookahead = lookaheadSamples;
        bus.reserveHistory(lookahead, blockSize);
        bus.prepareReader(lookahead);
        ringCursor = bus.cursor(0);
        published.clear();
        reads = 0;
    }

    void publish(std::int64_t t, float peak0, float peak1)
    {
        bus.publishLevelEvent(0, t, blockSize, peak0, peak1);
        published.push_back({t, {peak0, peak1}, reads});
    }

    std::int64_t tolerance() const { return (std::int64_t) blockSize * 3 / 2; }

    // How many of its blocks a level read counts for.
    int lifeInBlocks() const
    {
        const auto window = lookahead + 2 * tolerance();
        return std::max<int>(eventsPerSlot, (int) ((window + blockSize - 1) / blockSize));
    }

    struct Readings
    {
        float history[2], ring[2], everything[2];
    };

    Readings readAt(std::int64_t position)
    {
        Readings r{};
        bus.readBusLevels(r.history, 2, receiverSlotsFor(0), position, blockSize);
        readBusSlot(slot, position, tolerance(), lookahead, r.ring, ringCursor);
        const auto lo = position - lookahead - tolerance(), hi = position + tolerance();
        for (const auto& e : published)
            if (e.timeline >= lo && e.timeline <= hi && reads - e.takenAt < lifeInBlocks())
                for (int c = 0; c < 2; ++c)
                    r.everything[c] = std::max(r.everything[c], e.peak[c]);
        ++reads;
        return r;
    }
};

struct Scenario
{
    const char* what;
    int sends;
    int sendBlock;
    int receiverBlock;
    int lookahead;
    bool othersSilent;    // only the first Send plays
    std::int64_t spread;  // how far apart the Sends' positions lie
    int loopBlocks;       // the transport jumps back after that many Receiver blocks
    bool ringHoldsWindow; // so the history must read as the ring
    bool ringOverflows;   // more arrives between two reads than the ring holds
};

// How loud Send s is in its block at t: each plays its own stretches, other
// ones on every lap of a loop.
float levelOf(int s, std::int64_t t, bool othersSilent, int lap)
{
    if (othersSilent && s > 0)
        return 0.0f;
    const auto stretch = (t - start) / 20'000 + s + lap;
    if (stretch % 3 != 0)
        return 0.0f;
    return 0.05f + 0.9f * (float) ((t * 7919 + s * 104729) % 1000) / 1000.0f;
}
} // namespace

TEST_F(HistoryReading, ReadsEveryEventOfAllSendsOnItsSlot)
{
    const Scenario scenarios[] = {
        {"one Send at the Receiver's blocks, lookahead at the cap", 1, 512, 512, 240 * 512, false,
         0, 0, true, false},
        {"one Send at 128, Receiver at 128, 200 ms", 1, 128, 128, 9600, false, 0, 0, true, false},
        {"2 Sends at 128, one playing, lookahead at the cap", 2, 128, 128, 240 * 128, true, 0, 0,
         false, false},
        {"4 Sends at 512, 1000 ms", 4, 512, 512, 48000, false, 0, 0, false, false},
        {"16 Sends at 64, one playing, lookahead at the cap", 16, 64, 64, 240 * 64, true, 0, 0,
         false, false},
        {"63 Sends at 512 spread over the window, lookahead at the cap", 63, 512, 512, 240 * 512,
         false, 1931, 0, false, false},
        {"one Send at 64 beside a Receiver at 1024, 1000 ms", 1, 64, 1024, 48000, false, 0, 0,
         false, false},
        {"4 Sends at 512 in a loop of 150 blocks, 1000 ms", 4, 512, 512, 48000, false, 0, 150,
         false, false},
        // The earlier lap leaves the window block by block as it leaves the
        // ring: a life of 255 or 257 blocks would read otherwise.
        {"one Send at 512 jumping back every 188 blocks, 1000 ms", 1, 512, 512, 48000, false, 0,
         188, true, false},
        {"63 Sends at 64 beside a Receiver at 4096, 1000 ms", 63, 64, 4096, 48000, false, 0, 0,
         false, true},
    };
    for (const auto& s : scenarios)
    {
        SCOPED_TRACE(s.what);
        prepare(s.receiverBlock, s.lookahead);
        std::vector<std::int64_t> next((size_t) s.sends);
        auto restart = [&]
        {
            for (int i = 0; i < s.sends; ++i)
                next[(size_t) i] = start + i * s.spread;
        };
        restart();
        std::mt19937 random(3);
        std::vector<int> order((size_t) s.sends);
        for (int i = 0; i < s.sends; ++i)
            order[(size_t) i] = i;

        const int blocks = std::max(3 * (s.lookahead / s.receiverBlock) + 60, 400);
        bool ringFellShort = false;
        for (int b = 0; b < blocks; ++b)
        {
            const int block = s.loopBlocks > 0 ? b % s.loopBlocks : b;
            if (s.loopBlocks > 0 && block == 0)
                restart();
            const auto position = start + (std::int64_t) block * s.receiverBlock;
            // In one host the Sends run before the Receiver, up to the end of its block.
            std::shuffle(order.begin(), order.end(), random);
            for (bool more = true; more;)
            {
                more = false;
                for (const int i : order)
                {
                    auto& t = next[(size_t) i];
                    if (t >= position + i * s.spread + s.receiverBlock)
                        continue;
                    const float level =
                        levelOf(i, t, s.othersSilent, s.loopBlocks > 0 ? b / s.loopBlocks : 0);
                    publish(t, level, level / 2);
                    t += s.sendBlock;
                    more = true;
                }
            }

            const auto r = readAt(position);
            for (int c = 0; c < 2; ++c)
            {
                SCOPED_TRACE("block " + std::to_string(b) + ", channel " + std::to_string(c));
                ASSERT_GE(r.history[c], r.ring[c]) << "the history holds what the ring holds";
                if (s.ringHoldsWindow)
                {
                    ASSERT_EQ(r.history[c], r.ring[c]);
                }
                if (s.ringOverflows)
                {
                    ASSERT_LE(r.history[c], r.everything[c]);
                }
                else
                {
                    ASSERT_EQ(r.history[c], r.everything[c]);
                }
                ringFellShort = ringFellShort || r.ring[c] < r.everything[c];
            }
        }
        // Keeps the table honest: where the ring cannot hold the window, the
        // ring reading must have fallen short somewhere.
        EXPECT_EQ(ringFellShort, !s.ringHoldsWindow);
    }
}

// A writer has taken event n's number but not yet completed it: read at a
// later block, once complete. One that never completes holds nothing up.
TEST_F(HistoryReading, AnEventBeingWrittenIsReadOnceCompleteAndADeadWriterHoldsNothingUp)
{
    prepare(512, 4800);
    publish(start, 0.2f, 0.1f);
    EXPECT_EQ(readAt(start).history[0], 0.2f);

    // Number taken, record untouched: it still holds an older lap (here none).
    const auto n = shared(slot.writeCount).fetch_add(1);
    auto& record = slot.events[n % eventsPerSlot];
    EXPECT_EQ(readAt(start + 512).history[0], 0.2f);
    storeRelaxed(record.sequence, 2 * n + 1);
    storeRelaxed(record.timelineSample, start + 512);
    storeRelaxed(record.peak[0], 0.7f);
    storeRelaxed(record.peak[1], 0.35f);
    EXPECT_EQ(readAt(start + 1024).history[0], 0.2f) << "still being written";
    storeRelaxed(record.sequence, 2 * n + 2);
    published.push_back({start + 512, {0.7f, 0.35f}, reads});
    const auto late = readAt(start + 1536);
    EXPECT_EQ(late.history[0], 0.7f) << "complete now";
    EXPECT_EQ(late.history[1], 0.35f);

    // A writer that dies half-way through event m.
    const auto m = shared(slot.writeCount).fetch_add(1);
    storeRelaxed(slot.events[m % eventsPerSlot].sequence, 2 * m + 1);
    for (int i = 0; i < 2 * eventsPerSlot; ++i)
    {
        const auto t = start + 2048 + (std::int64_t) i * 512;
        publish(t, i % 5 == 0 ? 0.9f : 0.3f, 0.0f);
        const auto r = readAt(t);
        ASSERT_EQ(r.history[0], r.everything[0]) << "event " << i;
    }
}

TEST_F(HistoryReading, ARearmedSlotForgetsItsHistory)
{
    prepare(512, 48000);
    publish(start, 0.8f, 0.8f);
    EXPECT_EQ(readAt(start).history[0], 0.8f);
    // A Receiver switching channels re-arms the new channel's slots: what
    // they held is never read, history or not.
    bus.armCursor(0);
    EXPECT_EQ(readAt(start + 512).history[0], 0.0f);
    publish(start + 1024, 0.4f, 0.4f);
    EXPECT_EQ(readAt(start + 1024).history[0], 0.4f);
    bus.prepareReader(48000);
    EXPECT_EQ(readAt(start + 1536).history[0], 0.0f) << "a prepare re-arms every slot";
}

// Sends in other processes, at 64-sample blocks and in real time, all on the
// slot a Receiver at 1024 with 1000 ms reads: the window's trigger outlives
// the ring many times over, and the Receiver still holds it until the
// trigger's last block has left its window.
TEST_F(HistoryReading, SendsInOtherProcessesAtOtherBlockSizes)
{
    constexpr int sends = 8, sendBlock = 64, receiverBlock = 1024, la = 48000;
    prepare(receiverBlock, la);
    const std::int64_t loudFrom = start + 9600, loudTo = start + 24000;
    const int blocks = (int) ((loudTo - start + la) / sendBlock) + 200;
    const juce::TemporaryFile startFile(".start"), staging(".start");
    std::vector<std::unique_ptr<test::PeerProcess>> peers;
    float loudest = 0.0f;
    for (int i = 0; i < sends; ++i)
    {
        const auto peak = std::to_string(0.1f + 0.05f * (float) i);
        loudest = std::max(loudest, std::stof(peak));
        peers.push_back(std::make_unique<test::PeerProcess>(std::vector<std::string>{
            "send", suffix, "0", startFile.getFile().getFullPathName().toStdString(),
            std::to_string(start), std::to_string(sendBlock), std::to_string(blocks),
            std::to_string(loudFrom), std::to_string(loudTo), peak}));
    }
    // All running before the clock starts, however slowly they came up.
    for (auto& peer : peers)
        ASSERT_EQ(peer->readLine(), "ready");
    const auto startMs = test::realtimeMs() + 200;
    // Whole or not at all, as the peers may read it at any moment.
    ASSERT_TRUE(staging.getFile().replaceWithText(juce::String(startMs)));
    ASSERT_TRUE(staging.getFile().moveFileTo(startFile.getFile()));

    // Every peer has surely written a block 200 ms after it is due; the
    // Receiver's position follows the same clock.
    constexpr std::int64_t skew = 9600;
    for (std::int64_t position = start; position < loudTo + la; position += receiverBlock)
    {
        const auto dueMs = startMs + (position - start) * 1000 / 48'000;
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::max<long long>(dueMs - test::realtimeMs(), 0)));
        float levels[2];
        bus.readBusLevels(levels, 2, receiverSlotsFor(0), position, receiverBlock);
        const bool wholeTriggerArrived = position >= loudTo + skew;
        const bool triggerInWindow = loudTo - sendBlock >= position - la - receiverBlock * 3 / 2;
        if (wholeTriggerArrived && triggerInWindow)
        {
            ASSERT_EQ(levels[0], loudest) << "at " << position - start;
        }
        if (position >= loudFrom + skew && triggerInWindow)
        {
            ASSERT_GE(levels[0], 0.1f) << "at " << position - start;
        }
    }
    for (auto& peer : peers)
        EXPECT_EQ(peer->wait(), 0);
}
