// The Send's small parts, each alone: input meter, gain-reduction delay, the
// choice of lookahead to adopt, and whether audio runs.
#include "bus/BusRegistration.h"
#include "bus/SharedAudioBus.h"
#include "send/common/AudioActivity.h"
#include "send/common/PeakHoldMeter.h"
#include "send/processor/GainReductionDelay.h"
#include "send/processor/LookaheadAdoption.h"

#include <cmath>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace tarnwick;

namespace
{
juce::uint32 ticks = 0;
juce::uint32 readTicks()
{
    return ticks;
}

// A play head with a position saying playing or stopped.
struct TransportHead : juce::AudioPlayHead
{
    bool playing = true;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(playing);
        return info;
    }
};
} // namespace

TEST(AudioActivity, RunsWhileBlocksComeWithinAQuarterSecondAndTheTransportPlays)
{
    AudioActivity activity(&readTicks);
    ticks = 5000;
    EXPECT_FALSE(activity.isRunning()) << "no block yet";
    EXPECT_EQ(activity.getLastTick(), 0u);

    TransportHead head;
    struct Case
    {
        const char* what;
        juce::AudioPlayHead* playHead;
        bool playing;
        juce::uint32 blockAt, askedAt;
        bool running;
    };
    const Case cases[] = {
        {"no play head counts as playing", nullptr, false, 5000, 5249, true},
        {"249 ms after the block", &head, true, 5000, 5249, true},
        {"250 ms after it", &head, true, 5000, 5250, false},
        {"a stopped transport, blocks still coming", &head, false, 5000, 5000, false},
        {"across the counter's wrap", &head, true, 0xffffff80u, 0x40u, true},
        {"a block at tick 0 is still a block", &head, true, 0, 249, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        head.playing = c.playing;
        ticks = c.blockAt;
        activity.noteBlock(c.playHead);
        EXPECT_NE(activity.getLastTick(), 0u);
        ticks = c.askedAt;
        EXPECT_EQ(activity.isRunning(), c.running);
    }
}

TEST(PeakHoldMeter, HoldsLouderBlocksAndFallsTwentyDbPerSecond)
{
    PeakHoldMeter meter;
    meter.prepare(48000.0);
    meter.update(0.5f, 480);
    EXPECT_EQ(meter.getLevel(), 0.5f);

    meter.update(0.5f, 480); // as loud as the held value: decays
    const float perBlock = (float) std::pow(10.0, -0.01);
    EXPECT_FLOAT_EQ(meter.getLevel(), 0.5f * perBlock);

    meter.update(0.9f, 480); // louder: at once
    EXPECT_EQ(meter.getLevel(), 0.9f);

    // One second of 480-sample blocks is 100 blocks: 20 dB down.
    for (int i = 0; i < 100; ++i)
        meter.update(0.0f, 480);
    EXPECT_NEAR(meter.getLevel(), 0.09f, 1e-4f);

    // Other block sizes fall at the same rate per second.
    for (int i = 0; i < 75; ++i)
        meter.update(0.0f, 64);
    EXPECT_NEAR(meter.getLevel(), 0.09f * (float) std::pow(10.0, -0.1), 1e-4f);
}

TEST(PeakHoldMeter, ReadsExactlyZeroBelowFloorAndOnBypass)
{
    PeakHoldMeter meter;
    meter.prepare(48000.0);
    meter.update(2e-6f, 48000); // one block of one second: 20 dB down, below 1e-6
    meter.update(0.0f, 48000);
    EXPECT_EQ(meter.getLevel(), 0.0f);

    meter.update(0.3f, 64);
    meter.showBypassed();
    EXPECT_EQ(meter.getLevel(), 0.0f);
    meter.update(0.0f, 0); // no samples: no decay, the held peak shows again
    EXPECT_EQ(meter.getLevel(), 0.3f);
}

TEST(GainReductionDelay, ShowsValueOfBlockThatHeldTheSampleDelaySamplesBack)
{
    GainReductionDelay delay;
    delay.reset();
    // Blocks of 100 samples, reduction = block number; a delay of 250 samples.
    std::vector<float> shown;
    for (int block = 1; block <= 6; ++block)
        shown.push_back(delay.push(100, (float) block, 250));
    // Until 250 samples have passed: 0. At 300 total the sample 250 back is
    // sample 50, inside block 1; then block 2, 3, ...
    EXPECT_EQ(shown, (std::vector<float>{0, 0, 1, 2, 3, 4}));
}

TEST(GainReductionDelay, NoDelayShowsCurrentAndOverfullRingDropsOldest)
{
    GainReductionDelay delay;
    delay.reset();
    EXPECT_EQ(delay.push(64, 3.0f, 0), 3.0f);

    delay.reset();
    // 5000 one-sample blocks within a 4800-sample lookahead: entries are lost,
    // and the display lags by less than the lookahead.
    float shown = 0.0f;
    for (int i = 1; i <= 5000; ++i)
        shown = delay.push(1, (float) i, 4800);
    EXPECT_GT(shown, 200.0f);
    EXPECT_LE(shown, 5000.0f);
}

namespace
{
class CohortTest : public ::testing::Test
{
protected:
    SharedAudioBus bus{juce::String("test_cohort_") + juce::String(::getpid())};
    InstanceEntry* entries = bus.registryEntries();

    void setEntry(int k, std::uint64_t id, InstanceRole role, int lookahead,
                  std::int64_t activeSince, std::int64_t lastProcess)
    {
        entries[k] = {id, (std::int32_t) role, lookahead, activeSince, lastProcess, lastProcess};
    }
};
} // namespace

TEST_F(CohortTest, LargestLookaheadOfOverlappingReceivers)
{
    const std::int64_t ownActive = 100000, ownLast = 110000;
    setEntry(0, 1, InstanceRole::send, 900, ownActive, ownLast); // own entry: skipped
    setEntry(1, 2, InstanceRole::receiver, 200, 101000, 109000);
    setEntry(2, 3, InstanceRole::receiver, 500, 90000, 111000);
    EXPECT_EQ(largestCohortLookaheadMs(entries, 0, ownActive, ownLast), 500);
}

TEST_F(CohortTest, MembershipRules)
{
    const std::int64_t ownActive = 100000, ownLast = 110000;
    struct Case
    {
        const char* what;
        std::uint64_t id;
        InstanceRole role;
        std::int64_t activeSince, lastProcess;
        bool member;
    };
    const Case cases[] = {
        {"last block 400 ms before our run", 7, InstanceRole::receiver, 90000, ownActive - 400,
         true},
        {"last block 500 ms before our run", 7, InstanceRole::receiver, 90000, ownActive - 500,
         true},
        {"last block 600 ms before our run", 7, InstanceRole::receiver, 90000, ownActive - 600,
         false},
        {"starts 500 ms after our last block", 7, InstanceRole::receiver, ownLast + 500,
         ownLast + 900, true},
        {"starts 501 ms after our last block", 7, InstanceRole::receiver, ownLast + 501,
         ownLast + 900, false},
        {"never processed audio", 7, InstanceRole::receiver, 0, 0, false},
        {"another Send", 7, InstanceRole::send, ownActive, ownLast, false},
        {"free entry", 0, InstanceRole::receiver, ownActive, ownLast, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        setEntry(5, c.id, c.role, 300, c.activeSince, c.lastProcess);
        EXPECT_EQ(largestCohortLookaheadMs(entries, 0, ownActive, ownLast), c.member ? 300 : 0);
    }
}

TEST_F(CohortTest, LookaheadIsCappedAtOneSecond)
{
    setEntry(3, 9, InstanceRole::receiver, 5000, 1000, 2000);
    EXPECT_EQ(largestCohortLookaheadMs(entries, 0, 1000, 2000), 1000);
}
