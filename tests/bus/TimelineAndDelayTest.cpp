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
    EXPECT_EQ(hostTimelineSample(&head, 48000.0), 120000);
    EXPECT_EQ(hostTimelineSample(&head, 0.0), noTimeline);

    head.info->setTimeInSeconds(0.5 / 48000.0 * 5.0); // 2.5 samples: ties go to even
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
    EXPECT_EQ(mono.getSample(0, 4), 1.0f);
    EXPECT_EQ(mono.getSample(1, 4), original.getSample(1, 4));

    auto three = ramp(3, 16, 1.0f);
    line.process(three, 3); // only two channels are delayed
    EXPECT_EQ(three.getSample(2, 0), ramp(3, 16, 1.0f).getSample(2, 0));
}

TEST(LookaheadDelayLine, PrepareClearsOldAudio)
{
    LookaheadDelayLine line;
    line.prepare(8);
    auto b = ramp(2, 32, 1.0f);
    line.process(b, 2);
    line.prepare(8);
    auto silence = juce::AudioBuffer<float>(2, 8);
    silence.clear();
    line.process(silence, 2);
    EXPECT_EQ(silence.getMagnitude(0, 8), 0.0f);
}
