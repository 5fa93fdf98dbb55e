/*
 * Tests applySendDsp, which runs TriggerCompressor and TriggerEqualiser on a block according to
 * compEnabled, eqEnabled and compressorFirst. The Dispatch cases compare it sample for sample with
 * the same stages called directly in the expected order, on a second, identically prepared pair of
 * instances. Other tests show that the order changes what the detector hears, that a disabled
 * compressor keeps its state, and that a NaN or infinity acts as a zero in every arrangement. All
 * of them use 48 kHz, stereo blocks of 512 samples and the settings from orderSensitiveSettings.
 */
#include "send/dsp/SendDsp.h"
#include "tests/send/dsp/SignalTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarnwick
{
namespace
{

using test::dbToGain;
using test::fillSine;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// A boost the compressor notices only if it sees the equaliser's output.
SendDspSettings orderSensitiveSettings()
{
    SendDspSettings s;
    s.compressor = {40.0f, 3.0f, false};
    // A +18 dB low shelf at 500 Hz lifts the 100 Hz test sine.
    s.equaliser.lowShelfFreq = 500.0f;
    s.equaliser.lowShelfGainDb = 18.0f;
    return s;
}

// 100 Hz sine whose level sits 10 dB below the -21.8 dB threshold, off the knee.
void fillTestBlock(juce::AudioBuffer<float>& block, int blockIndex)
{
    // The peak is the RMS target times √2, so the sine's RMS sits at -31.8 dB. The start offset
    // keeps the phase continuous from block to block.
    fillSine(block, 100, rate, dbToGain(-31.8) * std::sqrt(2.0),
             (long long) blockIndex * blockSize);
}

struct DispatchCase
{
    const char* name;
    bool compEnabled;
    bool eqEnabled;
    bool compressorFirst;
    // What applySendDsp must be equivalent to, in this order.
    std::vector<char> expectedOrder; // 'c' compressor, 'e' equaliser
};

class Dispatch : public ::testing::TestWithParam<DispatchCase>
{
};

TEST_P(Dispatch, RunsEnabledStagesInOrder)
{
    const auto& c = GetParam();
    auto settings = orderSensitiveSettings();
    settings.compEnabled = c.compEnabled;
    settings.eqEnabled = c.eqEnabled;
    settings.compressorFirst = c.compressorFirst;

    // One of each stage is driven through applySendDsp, the other pair directly, so any difference
    // in order or in which stages run shows up.
    TriggerCompressor compressor, referenceCompressor;
    TriggerEqualiser equaliser, referenceEqualiser;
    compressor.prepare(rate);
    referenceCompressor.prepare(rate);
    equaliser.prepare(rate, 2);
    referenceEqualiser.prepare(rate, 2);

    juce::AudioBuffer<float> block(2, blockSize), reference(2, blockSize);
    for (int blockIndex = 0; blockIndex < 40; ++blockIndex)
    {
        fillTestBlock(block, blockIndex);
        // The reference takes a copy of the input before either path processes it.
        reference.makeCopyOf(block, true);

        applySendDsp(block, compressor, equaliser, settings);
        for (const char stage : c.expectedOrder)
        {
            if (stage == 'c')
                referenceCompressor.process(reference, settings.compressor);
            else
                referenceEqualiser.process(reference, settings.equaliser);
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ(block.getSample(ch, i), reference.getSample(ch, i))
                    << "block " << blockIndex << " sample " << i;
    }
    // After 40 blocks the compressor's internal state must also match, not just its audio.
    EXPECT_EQ(compressor.getGainReductionDb(), referenceCompressor.getGainReductionDb());
}

// All eight switch combinations. When at most one stage is on, compressorFirst must make no
// difference.
INSTANTIATE_TEST_SUITE_P(
    AllSwitches, Dispatch,
    ::testing::Values(DispatchCase{"NeitherCompressorFirst", false, false, true, {}},
                      DispatchCase{"NeitherEqualiserFirst", false, false, false, {}},
                      DispatchCase{"CompressorOnly", true, false, true, {'c'}},
                      DispatchCase{"CompressorOnlyOrderOff", true, false, false, {'c'}},
                      DispatchCase{"EqualiserOnly", false, true, true, {'e'}},
                      DispatchCase{"EqualiserOnlyOrderOff", false, true, false, {'e'}},
                      DispatchCase{"BothCompressorFirst", true, true, true, {'c', 'e'}},
                      DispatchCase{"BothEqualiserFirst", true, true, false, {'e', 'c'}}),
    [](const auto& info) { return std::string(info.param.name); });

// With the equaliser first the compressor's detector hears the boost; the other way it does not.
TEST(SendDsp, EqualiserFirstFeedsTheDetector)
{
    // Runs 200 blocks, 102400 samples or about 2.1 s at 48 kHz, and returns the reduction the
    // compressor has settled on.
    const auto settle = [](bool compressorFirst)
    {
        auto settings = orderSensitiveSettings();
        settings.compEnabled = settings.eqEnabled = true;
        settings.compressorFirst = compressorFirst;
        TriggerCompressor compressor;
        TriggerEqualiser equaliser;
        compressor.prepare(rate);
        equaliser.prepare(rate, 2);
        juce::AudioBuffer<float> block(2, blockSize);
        for (int blockIndex = 0; blockIndex < 200; ++blockIndex)
        {
            fillTestBlock(block, blockIndex);
            applySendDsp(block, compressor, equaliser, settings);
        }
        return compressor.getGainReductionDb();
    };
    // With the compressor first, the sine is 10 dB below the threshold and below the knee's lower
    // edge at 4 dB under it, so there is almost no reduction. With the equaliser first, the boost
    // carries it above the threshold.
    EXPECT_LT(settle(true), 0.01f);
    EXPECT_GT(settle(false), 3.0f);
}

// Switching the compressor off neither clears nor advances its gain reduction.
TEST(SendDsp, DisabledCompressorKeepsItsState)
{
    auto settings = orderSensitiveSettings();
    // Makeup at 0 dB, so only the gain reduction changes the level.
    settings.compressor.makeupDb = 0.0f;
    settings.compEnabled = true;
    TriggerCompressor compressor;
    TriggerEqualiser equaliser;
    compressor.prepare(rate);
    equaliser.prepare(rate, 2);

    juce::AudioBuffer<float> block(2, blockSize);
    for (int blockIndex = 0; blockIndex < 100; ++blockIndex)
    {
        // A 0.9 peak sine is far above the threshold, so the reduction builds up beyond 1 dB.
        fillSine(block, 100, rate, 0.9, (long long) blockIndex * blockSize);
        applySendDsp(block, compressor, equaliser, settings);
    }
    const float reduction = compressor.getGainReductionDb();
    ASSERT_GT(reduction, 1.0f);

    // Silent blocks would let an enabled compressor release; with it switched off, the reduction
    // must stay exactly where it was.
    settings.compEnabled = false;
    for (int blockIndex = 0; blockIndex < 10; ++blockIndex)
    {
        block.clear();
        applySendDsp(block, compressor, equaliser, settings);
    }
    EXPECT_EQ(compressor.getGainReductionDb(), reduction);
}

// One NaN or infinity in a block, in every arrangement of the stages: each stage takes it as
// silence, so the whole run equals one with a 0 there, sample for sample, from that sample on
// through the blocks after it; the compressor's detector stays finite.
TEST(SendDsp, ABadSampleIsSilenceToEveryStage)
{
    struct Arrangement
    {
        const char* what;
        bool comp, eq, compressorFirst;
    };
    // Each stage alone and both orders of the two stages.
    const Arrangement arrangements[] = {{"compressor", true, false, true},
                                        {"equaliser", false, true, true},
                                        {"compressor then equaliser", true, true, true},
                                        {"equaliser then compressor", true, true, false}};
    const float badValues[] = {std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity()};

    for (const auto& a : arrangements)
        for (const float bad : badValues)
        {
            SCOPED_TRACE(testing::Message() << a.what << ", " << bad);
            auto settings = orderSensitiveSettings();
            settings.compEnabled = a.comp;
            settings.eqEnabled = a.eq;
            settings.compressorFirst = a.compressorFirst;

            TriggerCompressor compressor, referenceCompressor;
            TriggerEqualiser equaliser, referenceEqualiser;
            for (auto* c : {&compressor, &referenceCompressor})
                c->prepare(rate);
            for (auto* e : {&equaliser, &referenceEqualiser})
                e->prepare(rate, 2);

            juce::AudioBuffer<float> block(2, blockSize), reference(2, blockSize);
            for (int blockIndex = 0; blockIndex < 4; ++blockIndex)
            {
                fillSine(block, 100, rate, 0.9, (long long) blockIndex * blockSize);
                reference.makeCopyOf(block, true);
                if (blockIndex == 1)
                {
                    // Only channel 0, sample 100 of block 1 is bad; the reference has a 0 in the
                    // same place.
                    block.setSample(0, 100, bad);
                    reference.setSample(0, 100, 0.0f);
                }
                applySendDsp(block, compressor, equaliser, settings);
                applySendDsp(reference, referenceCompressor, referenceEqualiser, settings);

                // The check covers blocks 2 and 3 as well, so the bad value must leave no trace in
                // the filter or detector state.
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        ASSERT_EQ(block.getSample(ch, i), reference.getSample(ch, i))
                            << "block " << blockIndex << " channel " << ch << " sample " << i;
                // The detector's mean square must stay finite after the bad sample.
                ASSERT_TRUE(std::isfinite(compressor.getMeanSquare()));
                ASSERT_EQ(compressor.getGainReductionDb(),
                          referenceCompressor.getGainReductionDb());
            }
        }
}

} // namespace
} // namespace tarnwick
