/*
 * Tests the ducking ramp: the tabulated release curve and how it is read between entries, the
 * attack ramp lengths that each engine edition derives from the attack setting, and how a
 * DuckingRamp moves between 0 and 1. The ramp tests also cover retriggers in mid-ramp and zero
 * lengths. One helper drives a whole engine from rest with a level of 1.0 and reads back the ramp
 * length its envelope chose, so both editions are measured the same way. The last test checks that
 * the threshold comparison is strict and that NaN never starts a ramp.
 */
#include "receiver/dsp/BaseDuckingEngine.h"
#include "receiver/dsp/DuckingRamp.h"
#include "receiver/dsp/RampShapes.h"
#include "receiver/dsp/VornDuckingEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using namespace tarnwick;

// Every engine and ramp test runs at this rate; ramp lengths in samples are divided by it to give
// seconds.
constexpr double rate = 48000.0;

TEST(ReleaseCurve, PassesThroughTabulatedPoints)
{
    const auto curve = makeReleaseCurve();
    EXPECT_NEAR(curve[0], 0.0f, 1e-9f);
    EXPECT_NEAR(curve[256], 0.41655f, 5e-5f);
    EXPECT_NEAR(curve[512], 0.78658f, 5e-5f);
    EXPECT_NEAR(curve[768], 0.95571f, 5e-5f);
    EXPECT_EQ(curve[1024], 1.0f);
    // The curve never decreases, so a release never turns back upward.
    for (std::size_t i = 1; i < curve.size(); ++i)
        ASSERT_GE(curve[i], curve[i - 1]) << "entry " << i;
}

TEST(ReleaseCurve, InterpolatesBetweenEntries)
{
    const auto curve = makeReleaseCurve();
    // An input of 0.5 lands exactly on entry 512, so the table spans 0 to 1 in 1024 steps.
    EXPECT_FLOAT_EQ(releaseShape(curve, 0.5), curve[512]);
    // Half a step past entry 512 gives the midpoint of entries 512 and 513, which shows the lookup
    // interpolates linearly.
    EXPECT_FLOAT_EQ(releaseShape(curve, 0.5 + 0.5 / 1024.0), 0.5f * (curve[512] + curve[513]));
    EXPECT_EQ(releaseShape(curve, 1.0), 1.0f);
    // Inputs past 1 clamp to the last entry, and inputs below 0 clamp to the first.
    EXPECT_EQ(releaseShape(curve, 2.0), 1.0f);
    EXPECT_NEAR(releaseShape(curve, -1.0), 0.0f, 1e-9f);
}

// The ramp a trigger from rest starts, in milliseconds at 48 kHz, for both editions.
template <typename Engine> double attackRampMsFor(float attackMs)
{
    Engine engine;
    engine.prepare(rate, 512);
    DuckingSettings settings;
    settings.attackMs = attackMs;
    // Only the VORN edition takes carve settings; if constexpr keeps the other call from being
    // compiled for it.
    if constexpr (std::is_same_v<Engine, vorn::DuckingEngine>)
        engine.updateDuckingParameters(settings, CarveSettings{});
    else
        engine.updateDuckingParameters(settings);
    engine.reset();
    juce::AudioBuffer<float> block(2, 512);
    block.clear();
    // A level of 1.0 starts an attack from rest, so the ramp length read back is the attack
    // length.
    engine.process(1.0f, block, 512);
    return engine.getEnvelope().getRamp().getRampLength() / rate * 1000.0;
}

TEST(AttackRamp, LengthsOfBothEditions)
{
    struct Case
    {
        float attackMs;
        double vornMs;
        double baseMs;
    };
    // VORN: factor 5.84 up to 70 ms, knee to 140 ms, then onto 1000 ms for 1000 ms.
    // Base: factor 5.84 throughout.
    const Case cases[] = {{5.0f, 29.206, 29.2056},      {70.0f, 408.879, 408.8785},
                          {100.0f, 544.605, 584.1121},  {140.0f, 627.71, 817.7570},
                          {500.0f, 848.595, 2920.5607}, {1000.0f, 1000.0, 5841.1215}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attackMs);
        EXPECT_NEAR(attackRampMsFor<vorn::DuckingEngine>(c.attackMs), c.vornMs, 0.006);
        EXPECT_NEAR(attackRampMsFor<base::DuckingEngine>(c.attackMs), c.baseMs, 0.001);
    }
}

TEST(AttackRamp, SeventyMillisecondsRampOverAbout19626Samples)
{
    DuckingRamp ramp;
    // The VORN mapping turns 70 ms into about 408.879 ms, which is about 19626.2 samples at 48
    // kHz; the release argument plays no part here.
    ramp.setRampLengths(vorn::mapAttackTime(0.07, 0.4, rate));
    ramp.trigger(1.0f, 0.5f);

    // 9813 steps is half of the 19626 steps.
    for (int i = 0; i < 9813; ++i)
        ramp.next();
    EXPECT_NEAR(ramp.getRampValue(), 0.5f, 1e-4f); // raised cosine: half way at half time

    for (int i = 9813; i < 19626; ++i)
        ramp.next();
    // The length has a fractional part above 19626, so the ramp has not ended yet and one more
    // step is needed.
    EXPECT_LT(ramp.getRampPosition(), ramp.getRampLength());
    EXPECT_EQ(ramp.next(), 1.0f);
    EXPECT_GE(ramp.getRampPosition(), ramp.getRampLength());
    // Once the ramp ends, further steps stay at the target.
    EXPECT_EQ(ramp.next(), 1.0f);
}

TEST(ReleaseRamp, FourHundredMillisecondsRampOverAbout1482Ms)
{
    const auto lengths = vorn::mapAttackTime(0.07, releaseSecondsFor(400.0f), rate);
    EXPECT_NEAR(lengths.releaseSamples / rate, 1.482, 0.0005);
    // Both editions map the release in the same way; only their attack mappings differ.
    EXPECT_DOUBLE_EQ(base::mapAttackTime(0.07, releaseSecondsFor(400.0f), rate).releaseSamples,
                     lengths.releaseSamples);
}

TEST(ReleaseRamp, HalfwayHasFallenToAbout21Percent)
{
    DuckingRamp ramp;
    // A one-sample attack lets a single step reach 1.0, so the release starts from full.
    ramp.setRampLengths({1.0, 2000.0});
    ramp.trigger(1.0f, 0.5f);
    ramp.next();
    ASSERT_EQ(ramp.getRampValue(), 1.0f);

    ramp.trigger(0.0f, 0.5f);
    EXPECT_TRUE(ramp.isFalling());
    for (int i = 0; i < 1000; ++i)
        ramp.next();
    // Halfway through the release, the value is 1 minus the curve at 0.5, which is about 0.213.
    EXPECT_NEAR(ramp.getRampValue(), 1.0f - 0.78658f, 1e-4f);
    for (int i = 1000; i < 2000; ++i)
        ramp.next();
    EXPECT_EQ(ramp.getRampValue(), 0.0f);
}

TEST(PartialRamp, ReleaseFromHalfwayTakesHalfTheReleaseTime)
{
    DuckingRamp ramp;
    ramp.setRampLengths({1000.0, 3000.0});
    ramp.trigger(1.0f, 0.5f);
    for (int i = 0; i < 500; ++i)
        ramp.next();
    const float reached = ramp.getRampValue();
    ASSERT_NEAR(reached, 0.5f, 1e-6f);

    // The release from 0.5 covers half the distance, so its length is 3000 × 0.5 = 1500 samples.
    ramp.trigger(0.0f, 0.5f);
    EXPECT_EQ(ramp.getRampStart(), reached);
    EXPECT_NEAR(ramp.getRampLength(), 1500.0, 1e-3);

    ramp.next(); // the release continues from where the attack stopped
    EXPECT_LT(ramp.getRampValue(), reached);
    EXPECT_GT(ramp.getRampValue(), reached - 0.01f);

    // One step was taken above, so these 1499 steps make 1500 in all and end exactly at 0.
    for (int i = 1; i < 1500; ++i)
        ramp.next();
    EXPECT_EQ(ramp.getRampValue(), 0.0f);

    // And a new attack from there takes the whole attack time again.
    ramp.trigger(1.0f, 0.5f);
    // The ramp goes from 0 to 1, which is the full distance, so it takes the full attack length
    // again.
    EXPECT_DOUBLE_EQ(ramp.getRampLength(), 1000.0);
}

TEST(PartialRamp, RetriggerWithinOneSampleStillTakesOneSample)
{
    DuckingRamp ramp;
    ramp.setRampLengths({0.0, 0.0});
    ramp.trigger(1.0f, 0.5f);
    // A zero length is raised to one sample, so the ramp still reaches its target on the next
    // step.
    EXPECT_DOUBLE_EQ(ramp.getRampLength(), 1.0);
    EXPECT_EQ(ramp.next(), 1.0f);
}

TEST(Trigger, LevelMustExceedTheThreshold)
{
    vorn::DuckingEngine engine;
    engine.prepare(rate, 64);
    DuckingSettings settings;
    settings.thresholdDb = -50.0f;
    engine.updateDuckingParameters(settings, CarveSettings{});
    const float threshold = engine.getEnvelope().getThresholdLinear();
    // -50 dB is 10^(-50/20), which is about 0.0031623.
    EXPECT_NEAR(threshold, 0.0031623f, 1e-7f);

    struct Case
    {
        float level;
        float target;
    };
    // A level equal to the threshold does not trigger, while the next float above it does. NaN
    // fails every comparison, so it never triggers.
    const Case cases[] = {{0.003f, 0.0f},
                          {0.0032f, 1.0f},
                          {threshold, 0.0f},
                          {std::nextafter(threshold, 1.0f), 1.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                          {1.0f, 1.0f}};
    juce::AudioBuffer<float> block(2, 64);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.level);
        // Each case starts from rest, so the target read back comes from this level alone.
        engine.reset();
        block.clear();
        engine.process(c.level, block, 64);
        EXPECT_EQ(engine.getEnvelope().getRamp().getTarget(), c.target);
    }
}

} // namespace
