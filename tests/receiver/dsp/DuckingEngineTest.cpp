/*
 * Drives the vorn and base ducking engines through their prepare, parameter, reset and process
 * calls on constant, noise and sine buffers, and checks the ducked audio and the reduction meters.
 * A typed suite wraps both editions behind one update call, so shared behaviour runs once per
 * edition. The tests after it cover what differs: envelope buffer sizes, vorn's meters, vorn's
 * carve order against a hand-built envelope, and base's meter measured from the audio.
 */
#include "receiver/dsp/BaseDuckingEngine.h"
#include "receiver/dsp/DuckingGain.h"
#include "receiver/dsp/VornDuckingEngine.h"

#include "tests/receiver/dsp/ReceiverSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using namespace tarnwick;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Levels are compared as linear values against this threshold, about 0.018. A level of 1 therefore
// triggers ducking and 0 releases it.
DuckingSettings duckBy(float amountDb, float attackMs = 5.0f, float releaseMs = 50.0f)
{
    DuckingSettings s;
    s.thresholdDb = -35.0f;
    s.attackMs = attackMs;
    s.releaseMs = releaseMs;
    s.amountDb = amountDb;
    return s;
}

// Both editions behind one face, so the behaviour they share is tested once for each.
struct VornEdition
{
    // Vorn's update also takes carve settings, which stay default-constructed for every shared
    // test.
    vorn::DuckingEngine engine;
    CarveSettings carve;
    void update(const DuckingSettings& s) { engine.updateDuckingParameters(s, carve); }
};

struct BaseEdition
{
    base::DuckingEngine engine;
    void update(const DuckingSettings& s) { engine.updateDuckingParameters(s); }
};

template <typename Edition> class BothEditions : public ::testing::Test
{
protected:
    // As prepareToPlay drives it: prepare, parameters, reset.
    void start(const DuckingSettings& settings, int maximumBlock = blockSize)
    {
        edition.engine.prepare(rate, maximumBlock);
        edition.update(settings);
        // Reset comes last so the engine starts at rest with the new parameters.
        edition.engine.reset();
    }

    // Runs whole blocks of a constant signal with the given side-chain level.
    void run(float level, int blocks, float signal = 1.0f)
    {
        juce::AudioBuffer<float> buffer(2, blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            // The buffer is refilled each block because process scales it in place.
            test::fillConstant(buffer, signal);
            edition.engine.process(level, buffer, blockSize);
        }
    }

    Edition edition;
};

using Editions = ::testing::Types<VornEdition, BaseEdition>;
TYPED_TEST_SUITE(BothEditions, Editions);

// Without prepare, process must leave every sample bit-identical and the meter at 0, even with a
// 20 dB amount and a triggering level.
TYPED_TEST(BothEditions, UnpreparedEngineLeavesAudioAlone)
{
    juce::AudioBuffer<float> buffer(2, 256);
    test::fillNoise(buffer, 1);
    const juce::AudioBuffer<float> input(buffer);
    this->edition.update(duckBy(20.0f));
    this->edition.engine.process(1.0f, buffer, 256);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(buffer.getSample(ch, i), input.getSample(ch, i));
    EXPECT_EQ(this->edition.engine.getMeterReductionDb(), 0.0f);
}

TYPED_TEST(BothEditions, SettlesAtTheAmount)
{
    this->start(duckBy(15.0f));
    // 5 ms attack: ramp and smoother long done. The float smoother comes to rest a few
    // millionths below 1, so the level lands within 0.0001 dB of the amount.
    this->run(1.0f, 40);

    juce::AudioBuffer<float> buffer(2, blockSize);
    test::fillConstant(buffer, 1.0f);
    this->edition.engine.process(1.0f, buffer, blockSize);
    // 10^(-15/20) is about 0.178. The 40 warm-up blocks of 512 samples are about 427 ms at 48 kHz.
    const float expected = static_cast<float>(std::pow(10.0, -15.0 / 20.0));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_NEAR(buffer.getSample(ch, i), expected, 5e-6f);
    EXPECT_NEAR(this->edition.engine.getMeterReductionDb(), 15.0f, 2e-4f);
}

// A zero amount must stay bit-exact and meter nothing through both trigger and release: level 1
// for the first ten blocks, then 0.
TYPED_TEST(BothEditions, AmountZeroChangesNothing)
{
    this->start(duckBy(0.0f));
    juce::AudioBuffer<float> buffer(2, blockSize);
    for (int b = 0; b < 20; ++b)
    {
        test::fillNoise(buffer, b);
        const juce::AudioBuffer<float> input(buffer);
        this->edition.engine.process(b < 10 ? 1.0f : 0.0f, buffer, blockSize);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ(buffer.getSample(ch, i), input.getSample(ch, i));
        EXPECT_EQ(this->edition.engine.getMeterReductionDb(), 0.0f);
    }
}

// Ten blocks of a 70 ms attack leave the reduction past 1 dB, and reset must then drop it to 0 at
// once. The following block at level 0 must pass audio unchanged.
TYPED_TEST(BothEditions, ResetDuringARampRestoresUnityGainAtOnce)
{
    this->start(duckBy(30.0f, 70.0f, 400.0f));
    this->run(1.0f, 10);
    ASSERT_GT(this->edition.engine.getMeterReductionDb(), 1.0f);

    this->edition.engine.reset();
    EXPECT_EQ(this->edition.engine.getMeterReductionDb(), 0.0f);

    juce::AudioBuffer<float> buffer(2, blockSize);
    test::fillNoise(buffer, 9);
    const juce::AudioBuffer<float> input(buffer);
    this->edition.engine.process(0.0f, buffer, blockSize);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ(buffer.getSample(ch, i), input.getSample(ch, i));
    EXPECT_EQ(this->edition.engine.getMeterReductionDb(), 0.0f);

    // The next trigger starts a full attack from rest.
    this->run(1.0f, 1);
    EXPECT_EQ(this->edition.engine.getEnvelope().getRamp().getRampStart(), 0.0f);
}

// A caller that claims more samples than the buffer holds gets only the buffer processed; a
// shorter count leaves the rest of the buffer untouched.
TYPED_TEST(BothEditions, ProcessesOnlySamplesTheBufferHas)
{
    this->start(duckBy(20.0f));
    this->run(1.0f, 10);

    juce::AudioBuffer<float> buffer(2, 64);
    test::fillConstant(buffer, 1.0f);
    // 4096 samples are claimed but the buffer holds 64. The last sample, 63, is still ducked by
    // about 20 dB, to near 0.1.
    this->edition.engine.process(1.0f, buffer, 4096);
    EXPECT_LT(buffer.getSample(1, 63), 0.2f);

    test::fillConstant(buffer, 1.0f);
    this->edition.engine.process(1.0f, buffer, 40);
    EXPECT_LT(buffer.getSample(0, 39), 0.2f);
    EXPECT_EQ(buffer.getSample(0, 40), 1.0f);

    // A negative count processes nothing. The first 40 samples still hold their earlier ducked
    // values, so only sample 40 is checked.
    this->edition.engine.process(1.0f, buffer, -3);
    EXPECT_EQ(buffer.getSample(0, 40), 1.0f);
}

// Vorn's envelope buffer holds at least 8192 samples even when prepared for 512-sample blocks. A
// 9000-sample block is ducked through sample 8191, already below 0.11 after 20 dB, and left at 1
// from 8192 on, on both channels.
TEST(VornDuckingEngine, BlockLongerThanTheEnvelopeBufferIsDuckedOverItsLength)
{
    vorn::DuckingEngine engine;
    engine.prepare(rate, 512);
    engine.updateDuckingParameters(duckBy(20.0f, 5.0f), CarveSettings{});
    engine.reset();
    ASSERT_EQ(engine.getEnvelope().getBufferSize(), 8192);

    juce::AudioBuffer<float> buffer(2, 9000);
    test::fillConstant(buffer, 1.0f);
    engine.process(1.0f, buffer, 9000);
    EXPECT_LT(buffer.getSample(0, 8191), 0.11f);
    EXPECT_EQ(buffer.getSample(0, 8192), 1.0f);
    EXPECT_EQ(buffer.getSample(1, 8999), 1.0f);
}

// The base buffer is sized to the prepared block, 64, with no minimum. A hundred 100-sample blocks
// let the envelope settle, so sample 63 sits at 20 dB down, 0.1, while samples 64 to 99 of each
// block stay at 1.
TEST(BaseDuckingEngine, BlockLongerThanTheEnvelopeBufferIsDuckedOverItsLength)
{
    base::DuckingEngine engine;
    engine.prepare(rate, 64);
    engine.updateDuckingParameters(duckBy(20.0f, 5.0f));
    engine.reset();
    ASSERT_EQ(engine.getEnvelope().getBufferSize(), 64);

    juce::AudioBuffer<float> buffer(2, 100);
    for (int b = 0; b < 100; ++b)
    {
        test::fillConstant(buffer, 1.0f);
        engine.process(1.0f, buffer, 100);
    }
    EXPECT_NEAR(buffer.getSample(0, 63), 0.1f, 1e-4f);
    EXPECT_EQ(buffer.getSample(0, 64), 1.0f);
    EXPECT_EQ(buffer.getSample(1, 99), 1.0f);
}

// Carve settings read enabled, frequency, depth, width. Both meters are the last envelope value
// scaled, by the amount and by the carve depth. Turning the carve off zeroes only the carve meter.
TEST(VornDuckingEngine, MetersFollowTheEnvelopePeak)
{
    vorn::DuckingEngine engine;
    engine.prepare(rate, blockSize);
    engine.updateDuckingParameters(duckBy(24.0f, 70.0f), {true, 1000.0f, 18.0f, 0.7f});
    engine.reset();

    // Rising: the peak of the block is its last envelope sample.
    juce::AudioBuffer<float> buffer(2, blockSize);
    test::fillConstant(buffer, 1.0f);
    engine.process(1.0f, buffer, blockSize);
    const float envelope = engine.getEnvelope().getEnvelope();
    ASSERT_GT(envelope, 0.0f);
    EXPECT_FLOAT_EQ(engine.getMeterReductionDb(), 24.0f * envelope);
    EXPECT_FLOAT_EQ(engine.getMeterCarveDb(), 18.0f * envelope);

    engine.updateDuckingParameters(duckBy(24.0f, 70.0f), {false, 1000.0f, 18.0f, 0.7f});
    engine.process(1.0f, buffer, blockSize);
    EXPECT_EQ(engine.getMeterCarveDb(), 0.0f);
    EXPECT_GT(engine.getMeterReductionDb(), 0.0f);
}

// The carve filters what the envelope has shaped before the gain scales it: the result equals
// the carve and the gain run one after the other on the same envelope.
TEST(VornDuckingEngine, CarvesBeforeTheGain)
{
    const DuckingSettings settings = duckBy(20.0f, 5.0f, 50.0f);
    const CarveSettings carveSettings{true, 1500.0f, 24.0f, 1.2f};

    vorn::DuckingEngine engine;
    engine.prepare(rate, blockSize);
    engine.updateDuckingParameters(settings, carveSettings);
    engine.reset();

    // The reference envelope is built as vorn builds its own, with the same attack mapping and
    // minimum size, and set up in the same order.
    DuckingEnvelope envelope(&vorn::mapAttackTime, vorn::DuckingEngine::minimumEnvelopeSize);
    envelope.prepare(rate, blockSize);
    envelope.setParameters(settings);
    EqCarve carve;
    carve.setParameters(carveSettings);
    carve.prepare(rate);

    juce::AudioBuffer<float> buffer(2, blockSize);
    for (int b = 0; b < 12; ++b)
    {
        // Level is 1 for blocks 0 to 2 and 6 to 8 and 0 otherwise, so the run covers attacks and
        // releases.
        const float level = (b / 3) % 2 == 0 ? 1.0f : 0.0f;
        test::fillNoise(buffer, 100 + b);
        juce::AudioBuffer<float> expected(buffer);
        engine.process(level, buffer, blockSize);

        const auto block = envelope.render(level, blockSize);
        carve.applyEqCarve(block.samples, expected, block.numSamples);
        // The gain takes a negative dB figure, so the amount is negated.
        applyDuckingGain(expected, block.samples, block.numSamples, -settings.amountDb);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ(buffer.getSample(ch, i), expected.getSample(ch, i))
                    << "block " << b << " channel " << ch << " sample " << i;
    }
}

// Rate 0 must give results bit-identical to 48 kHz with the carve on, so the fallback reaches both
// the envelope and the filter. No sample may be NaN or infinite.
TEST(VornDuckingEngine, RateOfZeroRunsAsAt48kWithoutNaN)
{
    const CarveSettings carveSettings{true, 2000.0f, 36.0f, 0.7f};
    vorn::DuckingEngine atZero, at48k;
    atZero.prepare(0.0, blockSize);
    at48k.prepare(48000.0, blockSize);
    atZero.updateDuckingParameters(duckBy(10.0f), carveSettings);
    at48k.updateDuckingParameters(duckBy(10.0f), carveSettings);
    atZero.reset();
    at48k.reset();

    juce::AudioBuffer<float> a(2, blockSize), b(2, blockSize);
    for (int block = 0; block < 4; ++block)
    {
        test::fillSine(a, 2000.0, 48000.0);
        b.makeCopyOf(a);
        atZero.process(1.0f, a, blockSize);
        at48k.process(1.0f, b, blockSize);
        for (int i = 0; i < blockSize; ++i)
        {
            ASSERT_TRUE(std::isfinite(a.getSample(0, i)));
            ASSERT_EQ(a.getSample(0, i), b.getSample(0, i));
        }
    }
}

// Reduction is 20 log10(before / after): 1 to 0.5 is 6.0206 dB, and 0.5 to 0.05 is 20 dB. It tops
// out at 100 dB, both for silence after and for 1e-6, which would otherwise be 120 dB. It reads 0
// when before is 0 or when the level rose.
TEST(BaseDuckingEngine, MeasuredReduction)
{
    struct Case
    {
        float before;
        float after;
        float reductionDb;
    };
    const Case cases[] = {{1.0f, 1.0f, 0.0f},   {1.0f, 0.5f, 6.0206f}, {0.5f, 0.05f, 20.0f},
                          {1.0f, 0.0f, 100.0f}, {1.0f, 1e-6f, 100.0f}, {0.0f, 0.0f, 0.0f},
                          {0.0f, 1.0f, 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.before << " -> " << c.after);
        EXPECT_NEAR(base::measuredReductionDb(c.before, c.after), c.reductionDb, 1e-4f);
    }
}

// The base meter reads the audio: the block's loudest sample before against after the gain.
// On a rising ramp over a constant signal that is the gain of the block's first sample, not
// the reduction at the envelope's peak.
TEST(BaseDuckingEngine, MeterIsMeasuredFromTheAudio)
{
    base::DuckingEngine engine;
    engine.prepare(rate, blockSize);
    engine.updateDuckingParameters(duckBy(24.0f, 70.0f));
    engine.reset();

    juce::AudioBuffer<float> buffer(2, blockSize);
    for (int b = 0; b < 4; ++b)
    {
        test::fillConstant(buffer, 0.5f);
        engine.process(1.0f, buffer, blockSize);
        const float loudest = buffer.getMagnitude(0, blockSize);
        // gainToDb of loudest over the 0.5 input is negative when ducked, so its negation is the
        // reduction. The strict bound against amount times envelope shows the meter trails the
        // envelope's end-of-block value.
        EXPECT_NEAR(engine.getMeterReductionDb(), -test::gainToDb(loudest / 0.5), 1e-4);
        EXPECT_LT(engine.getMeterReductionDb(), 24.0f * engine.getEnvelope().getEnvelope());
    }
}

// With a 5 ms attack and a 40 dB amount, the envelope passes 0.99 within 20 blocks. Yet a cleared
// buffer and a buffer of written zeros both read no reduction, matching the before-of-0 case
// above.
TEST(BaseDuckingEngine, SilenceReadsNoReductionWhateverTheEnvelope)
{
    base::DuckingEngine engine;
    engine.prepare(rate, blockSize);
    engine.updateDuckingParameters(duckBy(40.0f, 5.0f));
    engine.reset();

    juce::AudioBuffer<float> buffer(2, blockSize);
    for (int b = 0; b < 20; ++b)
    {
        buffer.clear();
        engine.process(1.0f, buffer, blockSize);
        EXPECT_EQ(engine.getMeterReductionDb(), 0.0f);
        test::fillConstant(buffer, 0.0f); // zeros in a buffer not marked clear
        engine.process(1.0f, buffer, blockSize);
        EXPECT_EQ(engine.getMeterReductionDb(), 0.0f);
    }
    EXPECT_GT(engine.getEnvelope().getEnvelope(), 0.99f);
}

// A NaN or an infinity passed on with the audio is silence to the base meter: it reads what it
// would with a 0 there, neither a full reduction nor nothing.
TEST(BaseDuckingEngine, MeterTakesABadSampleAsSilence)
{
    for (const float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE(bad);
        base::DuckingEngine spoilt, silenced;
        for (auto* engine : {&spoilt, &silenced})
        {
            engine->prepare(rate, blockSize);
            engine->updateDuckingParameters(duckBy(24.0f, 70.0f));
            engine->reset();
        }
        juce::AudioBuffer<float> a(2, blockSize), b(2, blockSize);
        for (int block = 0; block < 3; ++block)
        {
            test::fillSine(a, 440.0, rate);
            test::fillSine(b, 440.0, rate);
            // The bad value replaces channel 1 sample 100 in every block. The 0-substituted twin
            // must show a real reduction, so the equality is not two zeros.
            a.setSample(1, 100, bad);
            b.setSample(1, 100, 0.0f);
            spoilt.process(1.0f, a, blockSize);
            silenced.process(1.0f, b, blockSize);
            EXPECT_GT(silenced.getMeterReductionDb(), 0.0f);
            EXPECT_EQ(spoilt.getMeterReductionDb(), silenced.getMeterReductionDb());
        }
    }
}

} // namespace
