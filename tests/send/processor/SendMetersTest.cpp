// The VORN Send's two meters as the processor wires them, block by block
// against a reference run of the same stages: the gain reduction it shows
// (the current one when the compressor works on the delayed audio, the one
// that lines up with the output when it works before the delay, 0 when the
// host bypasses it) and the input meter, which reads the delayed audio.
#include "BusTestSupport.h"
#include "ProcessorTestSupport.h"
#include "send-base/processor/TarnwickSendAudioProcessor.h"
#include "send/dsp/TriggerCompressor.h"
#include "send/processor/TarnwickSendAudioProcessor.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace tarnwick;
using Processor = tarnwick::vorn::TarnwickSendAudioProcessor;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

// A different level in every block, with silent ones, so the compressor's
// reduction and the meter move from block to block.
juce::AudioBuffer<float> inputBlock(int k)
{
    static const float levels[] = {0.9f, 0.2f, 0.7f, 1.0f, 0.05f, 0.6f, 0.0f, 0.0f, 0.8f, 0.3f};
    juce::AudioBuffer<float> buffer(2, blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        const auto n = (double) k * blockSize + i;
        const auto s = levels[k % 10] *
                       (float) std::sin(juce::MathConstants<double>::twoPi * 997.0 * n / rate);
        buffer.setSample(0, i, s);
        buffer.setSample(1, i, -0.8f * s);
    }
    return buffer;
}
} // namespace

TEST(SendMeters, GainReductionAsWiredAndInputMeterOnTheDelayedAudio)
{
    for (const bool preProcess : {false, true})
    {
        SCOPED_TRACE(preProcess ? "compressor before the delay" : "compressor after the delay");
        Processor processor(test::uniqueSuffix("send_meters"));
        test::setPlain(processor.parameters, "compEnabled", 1.0f);
        test::setPlain(processor.parameters, "compThreshold", 90.0f);
        test::setPlain(processor.parameters, "preProcess", preProcess ? 1.0f : 0.0f);
        processor.setLookaheadMs(20);
        processor.prepareToPlay(rate, blockSize);
        const int delay = processor.getLatencySamples();
        ASSERT_EQ(delay, 960) << "3.75 blocks";

        TriggerCompressor compressor;
        compressor.prepare(rate);
        const CompressorSettings settings{90.0f, 0.0f, false};
        test::ReferenceDelay delayLine(2, delay);
        test::ReferenceMeter meter(rate);
        // Per block the compressor ran in: the sample total at its end and its reduction.
        std::vector<std::pair<std::int64_t, float>> reductions;
        std::int64_t compressedSamples = 0;
        int blocksShowingAnEarlierReduction = 0;

        juce::MidiBuffer midi;
        for (int k = 0; k < 60; ++k)
        {
            SCOPED_TRACE("block " + std::to_string(k));
            const bool bypassed = k == 30 || k == 31;
            auto buffer = inputBlock(k);
            auto expected = buffer;
            float expectedMeter = 0.0f, expectedShown = 0.0f;
            if (bypassed)
            {
                delayLine.process(expected);
                processor.processBlockBypassed(buffer, midi);
            }
            else if (preProcess)
            {
                compressor.process(expected, settings);
                delayLine.process(expected);
                expectedMeter = meter.update(test::blockPeak(expected), blockSize);

                // The reduction of the block that held the sample now leaving.
                compressedSamples += blockSize;
                reductions.emplace_back(compressedSamples, compressor.getGainReductionDb());
                const auto leaving = compressedSamples - delay;
                if (leaving >= 1)
                    for (const auto& [end, reduction] : reductions)
                        if (end >= leaving)
                        {
                            expectedShown = reduction;
                            break;
                        }
                if (expectedShown != compressor.getGainReductionDb())
                    ++blocksShowingAnEarlierReduction;
                processor.processBlock(buffer, midi);
            }
            else
            {
                delayLine.process(expected);
                expectedMeter = meter.update(test::blockPeak(expected), blockSize);
                compressor.process(expected, settings);
                expectedShown = compressor.getGainReductionDb();
                processor.processBlock(buffer, midi);
            }

            ASSERT_LE(test::largestDifference(buffer, expected), 1.0e-6f);
            EXPECT_FLOAT_EQ(processor.getInputLevel(), expectedMeter);
            EXPECT_FLOAT_EQ(processor.getDisplayGainReductionDb(), expectedShown);
            if (k == 29)
            {
                EXPECT_GT(processor.getDisplayGainReductionDb(), 1.0f)
                    << "the run compresses, so a bypass showing 0 tells";
            }
        }
        if (preProcess)
        {
            EXPECT_GT(blocksShowingAnEarlierReduction, 30) << "the delay shows in the display";
        }
    }
}

// An infinity or a NaN that a plug-in upstream passes on is silence to both meters: they read
// what they read with a 0 there, instead of holding infinity for good.
TEST(SendMeters, ABadSampleReadsAsSilence)
{
    struct Edition
    {
        const char* what;
        bool vorn, stagesOn;
    };
    const Edition editions[] = {
        {"base", false, false}, {"VORN, stages off", true, false}, {"VORN, stages on", true, true}};
    for (const auto& edition : editions)
        for (const float bad :
             {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
        {
            SCOPED_TRACE(testing::Message() << edition.what << ", " << bad);
            std::unique_ptr<SendProcessorBase> spoilt, silenced;
            for (auto* p : {&spoilt, &silenced})
            {
                if (edition.vorn)
                    *p = std::make_unique<Processor>(test::uniqueSuffix("send_meters_bad"));
                else
                    *p = std::make_unique<base::TarnwickSendAudioProcessor>(
                        test::uniqueSuffix("send_meters_bad"));
                if (edition.stagesOn)
                {
                    test::setPlain((*p)->parameters, "compEnabled", 1.0f);
                    test::setPlain((*p)->parameters, "eqEnabled", 1.0f);
                    test::setPlain((*p)->parameters, "compThreshold", 90.0f);
                }
                (*p)->prepareToPlay(rate, blockSize);
            }

            juce::MidiBuffer midi;
            for (int k = 0; k < 6; ++k)
            {
                auto a = inputBlock(k);
                auto b = inputBlock(k);
                if (k == 2)
                {
                    a.setSample(0, 100, bad);
                    b.setSample(0, 100, 0.0f);
                }
                spoilt->processBlock(a, midi);
                silenced->processBlock(b, midi);
                ASSERT_EQ(spoilt->getInputLevel(), silenced->getInputLevel()) << "block " << k;
                if (edition.vorn)
                {
                    ASSERT_EQ(static_cast<Processor&>(*spoilt).getDisplayGainReductionDb(),
                              static_cast<Processor&>(*silenced).getDisplayGainReductionDb())
                        << "block " << k;
                }
            }
        }
}
