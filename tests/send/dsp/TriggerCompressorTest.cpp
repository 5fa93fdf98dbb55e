/*
 * Tests TriggerCompressor against hand-worked points of its static curve and against rules of
 * behaviour: attack is faster than release, large releases are slower than small ones, makeup
 * applies without reduction, and the detector follows the channel mean, so anti-phase stereo is
 * never compressed. The fixture prepares one compressor at 48 kHz per test and drives it with DC
 * or a 1 kHz sine in 512-sample blocks. Each test then reads getGainReductionDb, getMeanSquare or
 * the last processed block. Tests that need a clean start call prepare again, which clears the
 * detector and reduction, as PrepareTakesRateAndClearsState checks. The last tests feed empty,
 * non-finite and maximal input and require the state to stay unchanged or finite.
 */
#include "send/dsp/TriggerCompressor.h"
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
using test::gainToDb;

// Shared by both helpers and by the tests that count blocks or seconds; the compressor is prepared
// at this rate in SetUp.
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

class CompressorTest : public ::testing::Test
{
protected:
    void SetUp() override { compressor.prepare(rate); }

    // Feeds `seconds` of DC at `amplitude` on every channel; returns the last block.
    juce::AudioBuffer<float> runDc(float amplitude, const CompressorSettings& settings,
                                   double seconds, int channels = 1)
    {
        juce::AudioBuffer<float> block(channels, blockSize);
        // The count rounds up to whole blocks. For 2.0 s, 96000 samples give 188 blocks (96256
        // samples), so a run is never shorter than asked.
        for (int done = 0; done < (int) (seconds * rate); done += blockSize)
        {
            // The refill is needed every block because process writes the compressed audio back
            // into the same buffer.
            for (int ch = 0; ch < channels; ++ch)
                juce::FloatVectorOperations::fill(block.getWritePointer(ch), amplitude, blockSize);
            compressor.process(block, settings);
        }
        return block;
    }

    // Sine on every channel, channel 1 inverted when `antiPhase`; returns the last block.
    juce::AudioBuffer<float> runSine(double amplitude, const CompressorSettings& settings,
                                     double seconds, bool antiPhase = false)
    {
        juce::AudioBuffer<float> block(2, blockSize);
        for (long long done = 0; done < (long long) (seconds * rate); done += blockSize)
        {
            // Passing the running sample count as the start keeps the sine's phase continuous
            // across block boundaries.
            fillSine(block, 1000, rate, amplitude, done);
            // The negation comes after the fill, so channel 1 is exactly minus channel 0 and the
            // channel mean is zero.
            if (antiPhase)
                block.applyGain(1, 0, blockSize, -1.0f);
            compressor.process(block, settings);
        }
        return block;
    }

    TriggerCompressor compressor;
};

// One point of the static curve: a threshold parameter, the dB level it maps to, the detector
// level relative to that, and the reduction expected there.
struct CurveCase
{
    const char* name;
    float threshold;    // parameter 0..100
    // The mapping is −3 − 0.47 × parameter dB, so 40 gives −21.8, 0 gives −3 and 100 gives −50.
    double thresholdDb; // what that parameter means
    double overDb;      // detector level relative to it
    bool limit;
    double expectedReductionDb;
};

class CompressorCurve : public CompressorTest, public ::testing::WithParamInterface<CurveCase>
{
};

// DC gives a detector level of exactly 20 log10(amplitude), so the settled reduction is the
// static curve; the output must carry that reduction too.
TEST_P(CompressorCurve, SettlesOnStaticCurve)
{
    const auto& c = GetParam();
    // The DC amplitude is picked so that its detector level lands exactly overDb above the
    // threshold.
    const auto amplitude = (float) dbToGain(c.thresholdDb + c.overDb);
    // Two seconds let the detector and gain settle. Makeup is 0, so the output gain is the
    // reduction alone.
    const auto out = runDc(amplitude, {c.threshold, 0.0f, c.limit}, 2.0);

    EXPECT_NEAR(compressor.getGainReductionDb(), c.expectedReductionDb, 0.005);
    // The last sample of the last block is compared, and it must be attenuated by exactly the
    // reported reduction.
    EXPECT_NEAR(gainToDb(out.getSample(0, blockSize - 1) / amplitude), -c.expectedReductionDb,
                0.005);
}

// The expected values follow slope·(over+4)²/16 inside the ±4 dB knee and slope·over above it,
// with a slope of 0.618, or 0.9 with limit. For example, over 2 gives 0.618·36/16 = 1.3906 and
// over 20 with limit gives 18.
INSTANTIATE_TEST_SUITE_P(
    Knee, CompressorCurve,
    ::testing::Values(CurveCase{"WellBelowKnee", 40, -21.8, -6, false, 0.0},
                      CurveCase{"KneeStart", 40, -21.8, -4, false, 0.0},
                      CurveCase{"InsideKneeBelow", 40, -21.8, -2, false, 0.1545},
                      CurveCase{"AtThreshold", 40, -21.8, 0, false, 0.618},
                      CurveCase{"AtThresholdLimit", 40, -21.8, 0, true, 0.9},
                      CurveCase{"InsideKneeAbove", 40, -21.8, 2, false, 1.3906},
                      CurveCase{"KneeEnd", 40, -21.8, 4, false, 2.472},
                      CurveCase{"KneeEndLimit", 40, -21.8, 4, true, 3.6},
                      CurveCase{"TenOver", 40, -21.8, 10, false, 6.18},
                      CurveCase{"TenOverLimit", 40, -21.8, 10, true, 9.0},
                      CurveCase{"LowestThreshold", 0, -3.0, 2, false, 1.3906},
                      CurveCase{"HighestThreshold", 100, -50.0, 20, true, 18.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompressorTest, KneeIsContinuousAtItsEdges)
{
    // Each level is settled from a cleared state, so the two sides of an edge do not share a
    // history.
    const auto settle = [this](double overDb)
    {
        compressor.prepare(rate);
        runDc((float) dbToGain(-21.8 + overDb), {}, 2.0);
        return compressor.getGainReductionDb();
    };
    // Levels 0.002 dB apart straddle each knee edge and must give reductions that differ by no
    // more than the curve's slope allows.
    EXPECT_NEAR(settle(4.001), settle(3.999), 0.002);
    EXPECT_NEAR(settle(-3.999), settle(-4.001), 0.002);
}

// A sine's detector level is its RMS: amplitude sqrt(2) times the level.
TEST_F(CompressorTest, SineTenDbOverThresholdSettles)
{
    // The level is −11.8 dB, 10 dB over the threshold-40 point. Settling at 6.18 dB, like the 10
    // dB DC case, requires the default settings to behave as threshold 40 without limit.
    const double amplitude = dbToGain(-21.8 + 10.0) * std::sqrt(2.0);
    runSine(amplitude, {}, 2.0);
    EXPECT_NEAR(compressor.getGainReductionDb(), 6.18, 0.05);

    // Re-prepared so the limit run starts from zero reduction rather than from the first run's
    // 6.18 dB.
    compressor.prepare(rate);
    runSine(amplitude, {40.0f, 0.0f, true}, 2.0);
    EXPECT_NEAR(compressor.getGainReductionDb(), 9.0, 0.05);
}

TEST_F(CompressorTest, MakeupAppliesWithoutReduction)
{
    for (const float makeupDb : {6.0f, -6.0f, 18.0f})
    {
        compressor.prepare(rate);
        const float amplitude = 0.01f; // -40 dB, far below the knee
        const auto out = runDc(amplitude, {40.0f, makeupDb, false}, 0.5);
        // Exact equality: far below the knee the reduction must be exactly zero, not merely small.
        EXPECT_EQ(compressor.getGainReductionDb(), 0.0f);
        EXPECT_NEAR(gainToDb(out.getSample(0, 100) / amplitude), makeupDb, 0.001);
    }
}

TEST_F(CompressorTest, AntiPhaseStereoIsNeverCompressed)
{
    juce::AudioBuffer<float> expected(2, blockSize);
    // The start sample must match the last block of runSine. 96000 / 512 truncates to 187, so the
    // block starts at 95744, the last multiple of 512 below 96000.
    fillSine(expected, 1000, rate, 0.9, (long long) (2.0 * rate) / blockSize * blockSize);
    expected.applyGain(1, 0, blockSize, -1.0f);

    // Threshold 100 with limit is the hardest setting, −50 dB at slope 0.9, yet the cancelled mean
    // keeps the output bit-identical to the input.
    auto out = runSine(0.9, {100.0f, 0.0f, true}, 2.0, true);
    EXPECT_EQ(compressor.getGainReductionDb(), 0.0f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ(out.getSample(ch, i), expected.getSample(ch, i));

    // This continues without prepare. 0.1 s gives 10 blocks, and the only change to the output
    // must be the 6 dB of makeup.
    out = runSine(0.9, {100.0f, 6.0f, true}, 0.1, true);
    EXPECT_EQ(compressor.getGainReductionDb(), 0.0f);
    EXPECT_NEAR(out.getMagnitude(0, blockSize) / 0.9f, dbToGain(6.0), 0.01);
}

// The detector follows the channel mean: one silent channel halves the level.
TEST_F(CompressorTest, DetectorUsesChannelMeanAndGainIsShared)
{
    // Adding 6.0206 dB doubles the amplitude, so the two-channel mean, half of it, sits 10 dB over
    // −21.8.
    const float amplitude = (float) dbToGain(-21.8 + 10.0 + 6.0206); // mean sits 10 dB over
    juce::AudioBuffer<float> block(2, blockSize);
    for (int done = 0; done < (int) (2.0 * rate); done += blockSize)
    {
        juce::FloatVectorOperations::fill(block.getWritePointer(0), amplitude, blockSize);
        juce::FloatVectorOperations::fill(block.getWritePointer(1), 0.0f, blockSize);
        compressor.process(block, {});
    }
    EXPECT_NEAR(compressor.getGainReductionDb(), 6.18, 0.005);
    // Channel 0 carries the full reduction, even though only the mean drove the detector.
    EXPECT_NEAR(gainToDb(block.getSample(0, blockSize - 1) / amplitude), -6.18, 0.005);
    // Channel 1 must stay exactly silent: the shared gain scales it, and zero stays zero.
    EXPECT_EQ(block.getMagnitude(1, 0, blockSize), 0.0f);
}

TEST_F(CompressorTest, SilencePassesAndReleasesMonotonically)
{
    // With limit, a level 10 dB over drives 9 dB of reduction, a large release to start from.
    runDc((float) dbToGain(-21.8 + 10.0), {40.0f, 0.0f, true}, 2.0);
    ASSERT_NEAR(compressor.getGainReductionDb(), 9.0, 0.01);

    float previous = compressor.getGainReductionDb();
    juce::AudioBuffer<float> block(1, blockSize);
    // Three seconds in whole blocks is 281 blocks of silence.
    for (int n = 0; n < (int) (3.0 * rate) / blockSize; ++n)
    {
        block.clear();
        compressor.process(block, {40.0f, 0.0f, true});
        ASSERT_EQ(block.getMagnitude(0, blockSize), 0.0f);
        // The reduction may never grow during the release, not even for a single block.
        ASSERT_LE(compressor.getGainReductionDb(), previous);
        previous = compressor.getGainReductionDb();
    }
    EXPECT_GE(previous, 0.0f);
    // After three seconds the reduction must be almost fully released, but it may never go
    // negative.
    EXPECT_LT(previous, 0.05f);
}

// Large releases run at the slow rate; small ones recover faster.
TEST_F(CompressorTest, LargeReleasesAreSlowerThanSmallOnes)
{
    // Settles at the given level, then feeds silence one sample at a time and returns the seconds
    // until the reduction first falls to half its settled value.
    const auto halfRecoverySeconds = [this](double overDb, bool limit)
    {
        compressor.prepare(rate);
        runDc((float) dbToGain(-21.8 + overDb), {40.0f, 0.0f, limit}, 2.0);
        const float start = compressor.getGainReductionDb();
        // One-sample buffers give the halving time a resolution of one sample, 1/48000 s.
        juce::AudioBuffer<float> sample(1, 1);
        for (int n = 1; n < (int) (5.0 * rate); ++n)
        {
            sample.clear();
            compressor.process(sample, {40.0f, 0.0f, limit});
            if (compressor.getGainReductionDb() <= start * 0.5f)
                return n / rate;
        }
        // If the reduction never halves within five seconds, five is returned, so a stuck release
        // fails the comparison.
        return 5.0;
    };
    const double large = halfRecoverySeconds(10.0, true); // 9 dB
    const double small = halfRecoverySeconds(2.0, false); // about 1.4 dB
    // The large release must take more than twice as long to halve as the small one.
    EXPECT_GT(large, small * 2.0);
}

TEST_F(CompressorTest, AttackIsFasterThanRelease)
{
    const auto loud = (float) dbToGain(-21.8 + 10.0);
    // 0.05 s rounds up to 5 blocks, 2560 samples or about 53 ms. That must reach more than half of
    // the settled 6.18 dB.
    runDc(loud, {}, 0.05);
    const float afterAttack = compressor.getGainReductionDb();
    EXPECT_GT(afterAttack, 6.18f * 0.5f);

    runDc(loud, {}, 2.0);
    // After settling, the same 53 ms of silence must release less than half, so release is slower
    // than attack.
    runDc(0.0f, {}, 0.05);
    EXPECT_GT(compressor.getGainReductionDb(), 6.18f * 0.5f);
}

TEST_F(CompressorTest, EmptyBuffersLeaveStateUntouched)
{
    runDc((float) dbToGain(-21.8 + 10.0), {}, 0.2);
    const float reduction = compressor.getGainReductionDb();
    const double meanSquare = compressor.getMeanSquare();
    ASSERT_GT(reduction, 0.0f);

    // One buffer has channels but no samples and the other the reverse; process must leave both
    // the detector and the reduction untouched.
    juce::AudioBuffer<float> noChannels(0, blockSize), noSamples(2, 0);
    compressor.process(noChannels, {});
    compressor.process(noSamples, {});
    // Exact equality rules out even a decay step or a recomputation that rounds.
    EXPECT_EQ(compressor.getGainReductionDb(), reduction);
    EXPECT_EQ(compressor.getMeanSquare(), meanSquare);
}

TEST_F(CompressorTest, PrepareTakesRateAndClearsState)
{
    runDc((float) dbToGain(-21.8 + 10.0), {}, 0.5);
    ASSERT_GT(compressor.getGainReductionDb(), 0.0f);

    // Besides taking the new rate, prepare must zero the reduction and the detector.
    compressor.prepare(96000.0);
    EXPECT_EQ(compressor.getSampleRate(), 96000.0);
    EXPECT_EQ(compressor.getGainReductionDb(), 0.0f);
    EXPECT_EQ(compressor.getMeanSquare(), 0.0f);

    // Time constants follow the rate: 50 ms of attack at 96 kHz as at 48 kHz.
    const auto loud = (float) dbToGain(-21.8 + 10.0);
    // 4800 samples at 96 kHz and 2400 at 48 kHz are both 50 ms, so equal time constants give equal
    // reductions.
    juce::AudioBuffer<float> block(1, 4800);
    juce::FloatVectorOperations::fill(block.getWritePointer(0), loud, 4800);
    compressor.process(block, {});
    const float at96k = compressor.getGainReductionDb();
    compressor.prepare(48000.0);
    juce::FloatVectorOperations::fill(block.getWritePointer(0), loud, 2400);
    // This buffer refers to the first 2400 samples of block without copying, so process sees only
    // the freshly filled half.
    juce::AudioBuffer<float> half(block.getArrayOfWritePointers(), 1, 2400);
    compressor.process(half, {});
    EXPECT_NEAR(compressor.getGainReductionDb(), at96k, 0.01);

    compressor.prepare(0.0); // nonsense rates are ignored
    // The rate set before the ignored prepare call stays in force.
    EXPECT_EQ(compressor.getSampleRate(), 48000.0);
}

TEST_F(CompressorTest, RecoversAfterNonFiniteInput)
{
    const auto loud = (float) dbToGain(-21.8 + 10.0);
    runDc(loud, {}, 0.5);

    juce::AudioBuffer<float> bad(1, blockSize);
    juce::FloatVectorOperations::fill(bad.getWritePointer(0), loud, blockSize);
    // Both an infinity and a NaN go into one block among finite samples, and the reported state
    // must still be finite.
    bad.setSample(0, 10, std::numeric_limits<float>::infinity());
    bad.setSample(0, 20, std::numeric_limits<float>::quiet_NaN());
    compressor.process(bad, {});
    EXPECT_TRUE(std::isfinite(compressor.getGainReductionDb()));
    EXPECT_TRUE(std::isfinite(compressor.getMeanSquare()));

    // After two seconds of good input, the settled reduction and output must match those of a
    // compressor that never saw bad samples.
    const auto out = runDc(loud, {}, 2.0);
    EXPECT_NEAR(compressor.getGainReductionDb(), 6.18, 0.005);
    EXPECT_NEAR(gainToDb(out.getSample(0, blockSize - 1) / loud), -6.18, 0.005);
}

// The largest floats of either sign, at the highest makeup: detector, reduction and output
// stay finite.
TEST_F(CompressorTest, LargestFloatsKeepDetectorAndOutputFinite)
{
    constexpr float largest = std::numeric_limits<float>::max();
    // The highest threshold, the largest makeup and limit push the reduction and the output gain
    // to their extremes.
    const CompressorSettings settings{100.0f, 18.0f, true};
    juce::AudioBuffer<float> block(2, blockSize);
    for (int blockIndex = 0; blockIndex < 4; ++blockIndex)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            // Channel 0 flips sign per block and channel 1 per sample, so on even samples of even
            // blocks both channels are +max, where a float sum would overflow, while other samples
            // cancel.
            block.setSample(0, i, blockIndex % 2 == 0 ? largest : -largest);
            block.setSample(1, i, i % 2 == 0 ? largest : -largest);
        }
        compressor.process(block, settings);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE(std::isfinite(block.getSample(ch, i)))
                    << "block " << blockIndex << " channel " << ch << " sample " << i;
        ASSERT_TRUE(std::isfinite(compressor.getMeanSquare()));
        ASSERT_TRUE(std::isfinite(compressor.getGainReductionDb()));
    }
}

} // namespace
} // namespace tarnwick
