/*
 * Tests hostTimelineSample, which turns a play head's position into a sample number, and
 * LookaheadDelayLine, which delays up to two channels by a number of samples. FakePlayHead returns
 * whatever optional position a test sets. ramp fills each channel with a count that starts at
 * start, and adds 1000 per channel. The delay tests therefore feed consecutive ramps and can check
 * that output sample i is input i-delay, and that channel 1 stays exactly 1000 above channel 0
 * wherever audio comes out.
 */
#include "bus/HostTimeline.h"
#include "bus/LookaheadDelayLine.h"

#include <gtest/gtest.h>
#include <optional>

using namespace tarnwick;

namespace
{
struct FakePlayHead : juce::AudioPlayHead
{
    std::optional<PositionInfo> info;
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (info)
            return *info;
        // An empty juce::Optional stands for a host that reports no position.
        return {};
    }
};

juce::AudioBuffer<float> ramp(int channels, int samples, float start)
{
    juce::AudioBuffer<float> b(channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int s = 0; s < samples; ++s)
            b.setSample(c, s, start + (float) s + 1000.0f * (float) c);
    return b;
}
} // namespace

TEST(HostTimeline, Cases)
{
    FakePlayHead head;
    EXPECT_EQ(hostTimelineSample(nullptr, 48000.0), noTimeline);
    EXPECT_EQ(hostTimelineSample(&head, 48000.0), noTimeline) << "no position";

    head.info = juce::AudioPlayHead::PositionInfo{};
    EXPECT_EQ(hostTimelineSample(&head, 48000.0), noTimeline) << "neither samples nor seconds";

    head.info->setTimeInSeconds(2.5);
    // 2.5 seconds at 48000 Hz gives 120000 samples.
    EXPECT_EQ(hostTimelineSample(&head, 48000.0), 120000);
    EXPECT_EQ(hostTimelineSample(&head, 0.0), noTimeline);

    head.info->setTimeInSeconds(0.5 / 48000.0 * 5.0); // 2.5 samples: ties go to even
    // 2.5 samples is a tie and rounds to the even 2, not to 3.
    EXPECT_EQ(hostTimelineSample(&head, 48000.0), 2);

    head.info->setTimeInSamples(777);
    head.info->setTimeInSeconds(99.0);
    EXPECT_EQ(hostTimelineSample(&head, 48000.0), 777) << "samples win over seconds";
}

TEST(LookaheadDelayLine, ShiftsByExactlyTheDelayAcrossBlocks)
{
    struct Case
    {
        int delay, blockSize;
    };
    // The cases cover a delay longer than a block, a delay of one sample in a large block, a delay
    // equal to the block, and a delay spanning many blocks.
    for (const auto& c : {Case{3, 2}, Case{1, 512}, Case{5, 5}, Case{100, 7}})
    {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay << " block " << c.blockSize);
        LookaheadDelayLine line;
        line.prepare(c.delay);
        float next = 1.0f;
        std::vector<float> in, out;
        for (int block = 0; block < 40; ++block)
        {
            auto b = ramp(2, c.blockSize, next);
            next += (float) c.blockSize;
            for (int s = 0; s < c.blockSize; ++s)
                in.push_back(b.getSample(0, s));
            line.process(b, 2);
            for (int s = 0; s < c.blockSize; ++s)
            {
                out.push_back(b.getSample(0, s));
                // Where channel 0 is still silent the check holds for any value. Elsewhere channel
                // 1 must equal channel 0 plus 1000, so both channels move by the same delay.
                ASSERT_EQ(b.getSample(1, s) - b.getSample(0, s),
                          out.back() == 0.0f ? b.getSample(1, s) : 1000.0f);
            }
        }
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], i < (size_t) c.delay ? 0.0f : in[i - (size_t) c.delay]) << i;
    }
}

TEST(LookaheadDelayLine, ZeroDelayPassesEverythingAndChannelLimitIsRespected)
{
    LookaheadDelayLine line;
    line.prepare(0);
    auto b = ramp(2, 16, 1.0f);
    const auto original = ramp(2, 16, 1.0f);
    line.process(b, 2);
    for (int s = 0; s < 16; ++s)
        EXPECT_EQ(b.getSample(1, s), original.getSample(1, s));

    line.prepare(4);
    auto mono = ramp(2, 16, 1.0f);
    line.process(mono, 1); // channel 1 has no input: left alone
    // The value 1.0 at index 4 is the first input sample moved by the delay of 4, so channel 0 is
    // delayed while channel 1 stays as it was.
    EXPECT_EQ(mono.getSample(0, 4), 1.0f);
    EXPECT_EQ(mono.getSample(1, 4), original.getSample(1, 4));

    auto three = ramp(3, 16, 1.0f);
    line.process(three, 3); // only two channels are delayed
    // Channel 2 of a three-channel buffer comes out unchanged.
    EXPECT_EQ(three.getSample(2, 0), ramp(3, 16, 1.0f).getSample(2, 0));
}

TEST(LookaheadDelayLine, PrepareClearsOldAudio)
{
    LookaheadDelayLine line;
    line.prepare(8);
    auto b = ramp(2, 32, 1.0f);
    line.process(b, 2);
    // Preparing again empties the stored samples, so the following silent block must not bring the
    // earlier ramp back.
    line.prepare(8);
    auto silence = juce::AudioBuffer<float>(2, 8);
    silence.clear();
    line.process(silence, 2);
    EXPECT_EQ(silence.getMagnitude(0, 8), 0.0f);
}

// A delay requested between blocks takes effect at the start of the next one,
// within the room prepare made. What a listener hears across the switch: a
// longer delay leaves a stretch of silence (never audio heard before, nor
// whatever the ring held from earlier), a shorter one skips ahead; after that
// the output is the input shifted by exactly the new delay.
TEST(LookaheadDelayLine, RequestedDelaySwitchesAtTheNextBlockWithoutReplayingAudio)
{
    struct Case
    {
        const char* what;
        int from, to;
    };
    const Case cases[] = {
        {"0 to 9600", 0, 9600},   {"9600 to 0", 9600, 0},        {"100 to 700", 100, 700},
        {"700 to 100", 700, 100}, {"above the room", 50, 99999}, {"700 to 701", 700, 701},
    };
    constexpr int room = 9600, block = 512, blocksBefore = 30, blocksAfter = 40;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        LookaheadDelayLine line;
        // The second argument sets how large a delay can later be switched to without another
        // prepare.
        line.prepare(c.from, room);
        ASSERT_EQ(line.getDelaySamples(), c.from);

        std::vector<float> in, out;
        auto play = [&](int blocks)
        {
            for (int b = 0; b < blocks; ++b)
            {
                auto buffer = ramp(2, block, (float) in.size() + 1.0f);
                for (int s = 0; s < block; ++s)
                    in.push_back(buffer.getSample(0, s));
                line.process(buffer, 2);
                for (int s = 0; s < block; ++s)
                {
                    out.push_back(buffer.getSample(0, s));
                    // Unlike the earlier test, this one also requires channel 1 to be silent
                    // wherever channel 0 is.
                    ASSERT_EQ(buffer.getSample(1, s),
                              out.back() == 0.0f ? 0.0f : out.back() + 1000.0f);
                }
            }
        };
        play(blocksBefore);
        line.requestDelay(c.to);
        // A request above the room is clamped, so the case of 99999 ends up at 9600.
        const int to = std::min(c.to, room);
        EXPECT_EQ(line.getDelaySamples(), c.from) << "switched before the next block";
        play(blocksAfter);
        EXPECT_EQ(line.getDelaySamples(), to);

        // at = 30*512 = 15360, the first output index under the new delay.
        const auto at = (std::int64_t) blocksBefore * block;
        // From the switch on, output j is the input of j - to, or silence where
        // that input was heard already (or, from a delay of 0, never stored).
        const auto firstHeard = at - (c.from > 0 ? c.from : 0);
        for (std::int64_t i = 0; i < (std::int64_t) out.size(); ++i)
        {
            float expected;
            const auto delay = i < at ? c.from : to;
            const auto source = i - delay;
            if (source < 0)
                expected = 0.0f;
            else if (i >= at && source < firstHeard && c.from > 0 && to > c.from)
                expected = 0.0f;
            else if (i >= at && c.from == 0 && source < at)
                expected = 0.0f;
            else
                expected = in[(size_t) source];
            ASSERT_EQ(out[(size_t) i], expected) << "sample " << i;
        }
    }
}

TEST(LookaheadDelayLine, PrepareTakesTheDelayWithinItsRoomAndForgetsARequest)
{
    LookaheadDelayLine line;
    // Without a prepare there is no room yet, so this request is dropped.
    line.requestDelay(300); // before any room: nothing to switch to
    // A delay of 500 exceeds the room of 400 and is clamped to 400.
    line.prepare(500, 400);
    EXPECT_EQ(line.getDelaySamples(), 400);
    EXPECT_EQ(line.getMaxDelaySamples(), 400);

    line.requestDelay(100);
    // This prepare discards the pending request of 100 and takes 20 as the delay.
    line.prepare(20, 400);
    auto b = ramp(2, 64, 1.0f);
    line.process(b, 2);
    EXPECT_EQ(line.getDelaySamples(), 20);
    EXPECT_EQ(b.getSample(0, 19), 0.0f);
    // Output 19 is still silent and output 20 carries the first input sample, 1.0.
    EXPECT_EQ(b.getSample(0, 20), 1.0f);
}
