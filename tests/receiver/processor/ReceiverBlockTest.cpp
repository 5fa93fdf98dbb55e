// The Receiver's audio block in both editions, on a level bus of the test's
// own: the bypassed block (audio delayed, envelope and meters at rest), the
// switch of receive channel, a Receiver whose bus cannot be opened, and the
// VORN Receiver's side-chain meter.
#include "BusTestSupport.h"
#include "ProcessorTestSupport.h"
#include "bus/SharedAudioBus.h"
#include "receiver-base/processor/TarnwickReceiverAudioProcessor.h"
#include "receiver/processor/TarnwickReceiverAudioProcessor.h"

#include <gtest/gtest.h>
#include <map>

using namespace tarnwick;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
// A lookahead item index, not a time. The tests assert that it gives 2400 samples of latency.
constexpr int lookahead50Ms = 1; // the "50 ms" item: 2400 samples at 48 kHz

// A typed fixture, so every test below runs once for each edition, each time with fresh members.
template <typename Processor> class ReceiverBlock : public ::testing::Test
{
protected:
    // The bus and every processor the fixture builds share this suffix, so they open the same
    // level bus.
    const std::string suffix = test::uniqueSuffix("receiver_block");
    SharedAudioBus bus{suffix}; // a Send's view of the same bus
    test::FakePlayHead head;
    juce::MidiBuffer midi;
    // A fixed seed makes the noise blocks the same on every run.
    juce::Random random{7};

    /** A Receiver on channel 1 (slots 0, 4, 8, 12) with a lookahead item,
        prepared; the lookahead is chosen before prepareToPlay. */
    std::unique_ptr<Processor> prepared(int lookaheadItem, bool timeline = true)
    {
        auto processor = std::make_unique<Processor>(suffix);
        test::setPlain(processor->parameters, "receiver", 0.0f);
        test::setPlain(processor->parameters, "lookahead", (float) lookaheadItem);
        // false leaves the processor without a play head. The channel-switch test then publishes
        // its events with noTimeline.
        processor->setPlayHead(timeline ? &head : nullptr);
        processor->prepareToPlay(rate, blockSize);
        return processor;
    }

    // Two channels of noise in [−0.5, 0.5).
    juce::AudioBuffer<float> noiseBlock()
    {
        juce::AudioBuffer<float> buffer(2, blockSize);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample(c, i, random.nextFloat() - 0.5f);
        return buffer;
    }

    static float sidechainLevel(const Processor& processor)
    {
        // Only an edition with getSidechainLevel reports a side-chain level. For the other edition
        // it reads 0, so the side-chain checks pass trivially there.
        if constexpr (requires { processor.getSidechainLevel(); })
            return processor.getSidechainLevel();
        else
            return 0.0f;
    }
    static float meterReduction(const Processor& processor)
    {
        return processor.getDuckingEngine().getMeterReductionDb();
    }
};

using Editions =
    ::testing::Types<vorn::TarnwickReceiverAudioProcessor, base::TarnwickReceiverAudioProcessor>;
TYPED_TEST_SUITE(ReceiverBlock, Editions);
} // namespace

TYPED_TEST(ReceiverBlock, BypassPassesTheDelayedAudioAndLeavesEnvelopeAndMetersAtRest)
{
    auto processor = this->prepared(lookahead50Ms);
    const int delay = processor->getLatencySamples();
    ASSERT_EQ(delay, 2400);
    // A delay of the same length gives the expected output of a block that is only delayed.
    test::ReferenceDelay reference(2, delay);

    // Per block: the published level (none when negative) and how the block is bypassed.
    enum Bypass
    {
        none,
        parameter,
        host
    };
    struct Phase
    {
        const char* what;
        int blocks;
        float level;
        Bypass bypass;
        bool sidechainAtRest = false;
    };
    // Eight blocks of bypass outlast the reader's window (lookahead and one
    // and a half blocks), so afterwards nothing is left to duck for: an
    // envelope not put back to rest would still be releasing.
    const Phase phases[] = {
        {"ducking", 20, 0.9f, none},
        {"bypassed by its parameter", 8, -1.0f, parameter, true},
        {"after the parameter's bypass", 3, -1.0f, none, true},
        {"ducking again", 20, 0.9f, none},
        {"bypassed by the host", 8, -1.0f, host},
        {"after the host's bypass", 3, -1.0f, none},
    };

    float sidechainBeforeHostBypass = 0.0f;
    for (const auto& phase : phases)
    {
        SCOPED_TRACE(phase.what);
        // The parameter bypass is switched on only in its own phase. A host phase leaves it off
        // and calls processBlockBypassed instead.
        test::setPlain(processor->parameters, "bypass", phase.bypass == parameter ? 1.0f : 0.0f);
        // Taken before the host phase's first block, so each bypassed block can be compared with
        // it.
        if (phase.bypass == host)
            sidechainBeforeHostBypass = this->sidechainLevel(*processor);
        for (int b = 0; b < phase.blocks; ++b)
        {
            SCOPED_TRACE("block " + std::to_string(b));
            // Advanced before publishing, so the event sits at the position the play head reports
            // for this block.
            this->head.position += blockSize;
            if (phase.level >= 0.0f)
                this->bus.publishLevelEvent(0, this->head.position, blockSize, phase.level,
                                            phase.level);
            auto buffer = this->noiseBlock();
            auto delayed = buffer;
            // The reference processes every block, ducked or not, so its delay line stays aligned
            // with the processor's.
            reference.process(delayed);
            if (phase.bypass == host)
                processor->processBlockBypassed(buffer, this->midi);
            else
                processor->processBlock(buffer, this->midi);

            // In ducking phases only the last of the 20 blocks is checked, by which time the
            // reduction must exceed 3 dB.
            if (phase.level > 0.0f)
            {
                if (b == phase.blocks - 1)
                {
                    EXPECT_GT(test::largestDifference(buffer, delayed), 0.1f) << "ducked";
                    EXPECT_GT(this->meterReduction(*processor), 3.0f);
                }
                continue;
            }
            ASSERT_TRUE(test::sameAudio(buffer, delayed)) << "delayed, untouched";
            EXPECT_EQ(this->meterReduction(*processor), 0.0f);
            if (phase.sidechainAtRest)
            {
                // After the parameter bypass, and through the three blocks that follow it, the
                // side-chain meter must read exactly 0.
                EXPECT_EQ(this->sidechainLevel(*processor), 0.0f);
            }
            if (phase.bypass == host)
            {
                EXPECT_EQ(this->sidechainLevel(*processor), sidechainBeforeHostBypass)
                    << "the host's bypass leaves the side-chain meter alone";
            }
        }
    }
}

TYPED_TEST(ReceiverBlock, ChannelSwitchIgnoresWhatTheNewChannelHeldAndFollowsWhatComesAfter)
{
    for (const bool timeline : {true, false})
    {
        SCOPED_TRACE(timeline ? "with a timeline" : "without a timeline");
        auto processor = this->prepared(0, timeline);
        // With a timeline, k blocks ahead of the current play head; without one, events carry
        // noTimeline.
        auto at = [&](int k)
        { return timeline ? this->head.position + (juce::int64) k * blockSize : noTimeline; };
        // Lookahead item 0 is used here, so an untouched block equals its input exactly. The
        // lambda returns true when the block came out as expected.
        auto run = [&](bool expectDucked)
        {
            auto buffer = this->noiseBlock();
            const auto input = buffer;
            processor->processBlock(buffer, this->midi);
            // Advanced after processing, so at(0) names the next block.
            this->head.position += blockSize;
            return expectDucked != test::sameAudio(buffer, input);
        };

        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(run(false)) << "channel 1 is silent";

        // A Send on bus 1 has filled slot 1, which channel 2 reads, for the
        // blocks to come; then the Receiver switches to channel 2.
        for (int k = 0; k < 8; ++k)
            this->bus.publishLevelEvent(1, at(k), blockSize, 0.95f, 0.95f);
        // Eight blocks of events wait in slot 1 before the switch. The next three blocks must
        // ignore them.
        test::setPlain(processor->parameters, "receiver", 1.0f);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_TRUE(run(false)) << "events from before the switch are never read";
            EXPECT_EQ(this->sidechainLevel(*processor), 0.0f);
        }

        // Published at the next block's position with peaks 0.5 and 0.25. The VORN side-chain
        // level must show only this event's larger peak.
        this->bus.publishLevelEvent(1, at(0), blockSize, 0.5f, 0.25f);
        EXPECT_TRUE(run(true)) << "an event after the switch is heard";
        if constexpr (std::is_same_v<TypeParam, vorn::TarnwickReceiverAudioProcessor>)
        {
            EXPECT_EQ(this->sidechainLevel(*processor), 0.5f) << "that event alone";
        }
    }
}

TYPED_TEST(ReceiverBlock, WithoutABusTheAudioIsOnlyDelayed)
{
    const auto suffix = test::uniqueSuffix("receiver_no_bus");
    // With this object holding the suffix, the processor below gets no registry entry of its own.
    test::RefusedObject refused(suffix, busSizeBytes);
    TypeParam processor(suffix);
    EXPECT_EQ(processor.getRegistration().ownEntry(), nullptr);

    test::setPlain(processor.parameters, "lookahead", (float) lookahead50Ms);
    processor.setPlayHead(&this->head);
    processor.prepareToPlay(rate, blockSize);
    const int delay = processor.getLatencySamples();
    ASSERT_EQ(delay, 2400);
    EXPECT_FALSE(processor.isLookaheadCovered());

    test::ReferenceDelay reference(2, delay);
    for (int k = 0; k < 12; ++k)
    {
        SCOPED_TRACE("block " + std::to_string(k));
        // Block 5 is bypassed by the parameter and block 8 by the host. Like every other block,
        // both must come out only delayed.
        test::setPlain(processor.parameters, "bypass", k == 5 ? 1.0f : 0.0f);
        auto buffer = this->noiseBlock();
        auto delayed = buffer;
        reference.process(delayed);
        if (k == 8)
            processor.processBlockBypassed(buffer, this->midi);
        else
            processor.processBlock(buffer, this->midi);
        ASSERT_TRUE(test::sameAudio(buffer, delayed));
        EXPECT_EQ(this->meterReduction(processor), 0.0f);
        EXPECT_EQ(this->sidechainLevel(processor), 0.0f);
        this->head.position += blockSize;
    }

    // A state round trip on a processor without a bus must leave the latency at 2400.
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    processor.setStateInformation(state.getData(), (int) state.getSize());
    EXPECT_EQ(processor.getLatencySamples(), delay);
}

TEST(ReceiverSidechainMeter, HoldsTheLoudestLevelAndFallsTwentyDbPerSecond)
{
    const auto suffix = test::uniqueSuffix("sidechain_meter");
    SharedAudioBus bus(suffix);
    vorn::TarnwickReceiverAudioProcessor processor(suffix);
    test::FakePlayHead head;
    processor.setPlayHead(&head);
    test::setPlain(processor.parameters, "receiver", 0.0f);
    processor.prepareToPlay(rate, blockSize);

    // The published peaks of each block from the second on (the first arms
    // the channel's cursors); the rest of the time the Send's gate is closed.
    std::map<int, std::pair<float, float>> published = {{1, {0.5f, 0.25f}},  {2, {0.1f, 0.5f}},
                                                        {3, {0.5f, 0.5f}},   {4, {0.2f, 0.1f}},
                                                        {700, {0.9f, 0.3f}}, {701, {0.3f, 0.3f}}};
    // Listed blocks publish their peak pair; every other block from 1 on publishes 0 and 0. Block
    // 2, for example, gives max(0.1, 0.5, previous 0.5) = 0.5, and block 5 gives max(0, 0,
    // previous 0.2) = 0.2.
    test::ReferenceMeter meter(rate);
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    float previous = 0.0f;
    bool fellToZero = false;
    for (int k = 0; k < 760; ++k)
    {
        SCOPED_TRACE("block " + std::to_string(k));
        float level = 0.0f;
        if (k > 0)
        {
            const auto [p0, p1] = published.count(k) ? published[k] : std::pair{0.0f, 0.0f};
            bus.publishLevelEvent(0, head.position, blockSize, p0, p1);
            // The reader's window of one and a half blocks also takes the previous block's event.
            level = std::max({p0, p1, previous});
            // Block 0 publishes nothing, so previous is set only from block 1 on.
            previous = std::max(p0, p1);
        }
        buffer.clear();
        processor.processBlock(buffer, midi);
        // The processor must match the reference meter block by block, to float precision, for all
        // 760 blocks.
        const float expected = meter.update(level, blockSize);
        ASSERT_FLOAT_EQ(processor.getSidechainLevel(), expected);
        // Counted only in blocks 5 to 699, about 7.4 s (695 × 512 / 48 000) between the two
        // bursts.
        fellToZero = fellToZero || (k < 700 && k > 4 && expected == 0.0f);
        head.position += blockSize;
    }
    EXPECT_TRUE(fellToZero) << "below 1e-6 it reads exactly 0";
}
