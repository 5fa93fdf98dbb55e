/*
 * Checks the pieces beneath the ducking engines. These are the one-pole smoother's coefficient and
 * step response, and DuckingEnvelope's blocks against a hand-run ramp fed through a smoother. Also
 * covered are its buffer sizing and rate fallback, and the dB gain law with its per-channel
 * application.
 */
#include "receiver/dsp/DuckingEnvelope.h"
#include "receiver/dsp/DuckingGain.h"
#include "receiver/dsp/EnvelopeSmoother.h"
#include "receiver/dsp/RampTimes.h"

#include "tests/receiver/dsp/ReceiverSignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace tarnwick;

TEST(EnvelopeSmoother, FiveMillisecondTimeConstant)
{
    EnvelopeSmoother smoother;
    smoother.setCoefficient(EnvelopeSmoother::coefficientFor(48000.0));
    // At 48 kHz, 5 ms is 240 samples, so the coefficient is 1 - e^(-1/240). 240 steps of a unit
    // input reach 1 - e^-1, about 0.632.
    EXPECT_NEAR(smoother.getCoefficient(), 1.0 - std::exp(-1.0 / 240.0), 1e-9);

    for (int i = 0; i < 240; ++i) // 5 ms of a unit step
        smoother.process(1.0f);
    EXPECT_NEAR(smoother.getValue(), 1.0 - std::exp(-1.0), 1e-4);
}

TEST(EnvelopeSmoother, UnpreparedPassesStraightThrough)
{
    EnvelopeSmoother smoother;
    EXPECT_EQ(smoother.process(0.75f), 0.75f);
}

TEST(DuckingEnvelope, IsTheSmoothedRampSampleBySampleAcrossBlocks)
{
    DuckingEnvelope envelope(&vorn::mapAttackTime, 0);
    envelope.prepare(48000.0, 256);
    DuckingSettings settings;
    settings.attackMs = 5.0f;
    settings.releaseMs = 50.0f;
    envelope.setParameters(settings);

    DuckingRamp ramp;
    ramp.setRampLengths(
        vorn::mapAttackTime(attackSecondsFor(5.0f), releaseSecondsFor(50.0f), 48000.0));
    EnvelopeSmoother smoother;
    smoother.setCoefficient(EnvelopeSmoother::coefficientFor(48000.0));

    // On for a while, off before the attack finished, on again: partial ramps both ways.
    const float levels[] = {1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (const float level : levels)
    {
        const auto block = envelope.render(level, 256);
        ASSERT_EQ(block.numSamples, 256);
        // The reference ramp is triggered once per block, with the envelope's own linear threshold
        // and the same level.
        ramp.trigger(level, envelope.getThresholdLinear());
        float peak = 0.0f;
        for (int i = 0; i < 256; ++i)
        {
            const float expected = smoother.process(ramp.next());
            ASSERT_EQ(block.samples[i], expected) << "sample " << i;
            peak = std::max(peak, expected);
        }
        // The reported peak must equal the exact maximum of the block's samples, whether they rise
        // or fall.
        EXPECT_EQ(block.peak, peak);
    }
}

TEST(DuckingEnvelope, BufferSizeFollowsTheEdition)
{
    struct Case
    {
        int minimum;
        int maximumBlock;
        int expected;
    };
    // Size is the larger of the minimum and the prepared block, and a negative block with no
    // minimum gives 0. So 8192 with 512 stays 8192, and 8192 with 10000 grows to 10000.
    const Case cases[] = {{8192, 512, 8192}, {8192, 10000, 10000}, {0, 512, 512}, {0, -5, 0}};
    for (const auto& c : cases)
    {
        DuckingEnvelope envelope(&base::mapAttackTime, c.minimum);
        EXPECT_EQ(envelope.getBufferSize(), 0); // nothing before prepare
        envelope.prepare(44100.0, c.maximumBlock);
        EXPECT_EQ(envelope.getBufferSize(), c.expected);
    }
}

TEST(DuckingEnvelope, RateOfZeroFallsBackTo48k)
{
    DuckingEnvelope envelope(&vorn::mapAttackTime, 0);
    envelope.prepare(0.0, 64);
    EXPECT_EQ(envelope.getSampleRate(), 48000.0);
    EXPECT_EQ(envelope.getSmoothingCoeff(), EnvelopeSmoother::coefficientFor(48000.0));
    // With no parameters set, the ramp lengths match a 5 ms attack and a 150 ms release mapped at
    // 48 kHz.
    EXPECT_DOUBLE_EQ(envelope.getRamp().getRampLengths().attackSamples,
                     vorn::mapAttackTime(0.005f, 0.15f, 48000.0).attackSamples);
}

TEST(DuckingGain, GainOfTheEnvelopeInDecibels)
{
    // Gain is 10^(envelope x dB / 20), so 0.5 x -40 is -20 dB, or 0.1. -100 dB gives exactly 0,
    // while -99.9 dB stays above it.
    EXPECT_EQ(duckingGain(0.0f, -40.0f), 1.0f);
    EXPECT_EQ(duckingGain(1.0f, 0.0f), 1.0f);
    EXPECT_NEAR(duckingGain(1.0f, -15.0f), std::pow(10.0, -0.75), 1e-7);
    EXPECT_NEAR(duckingGain(0.5f, -40.0f), 0.1, 1e-7);
    EXPECT_EQ(duckingGain(1.0f, -100.0f), 0.0f);
    EXPECT_GT(duckingGain(1.0f, -99.9f), 0.0f);
}

TEST(DuckingGain, SameGainOnEveryChannelAndOnlyOverTheGivenSamples)
{
    juce::AudioBuffer<float> buffer(3, 200);
    test::fillNoise(buffer, 7);
    juce::AudioBuffer<float> input(buffer);

    float envelope[200];
    for (int i = 0; i < 200; ++i)
        envelope[i] = static_cast<float>(i) / 199.0f;

    // Only the first 150 of 200 samples are scaled, each by the same gain on all three channels.
    applyDuckingGain(buffer, envelope, 150, -24.0f);
    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 200; ++i)
        {
            const double gain = i < 150 ? std::pow(10.0, envelope[i] * -24.0 / 20.0) : 1.0;
            ASSERT_NEAR(buffer.getSample(ch, i), input.getSample(ch, i) * gain, 1e-6)
                << "channel " << ch << " sample " << i;
        }
}

} // namespace
