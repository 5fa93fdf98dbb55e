/*
 * Exercises EqCarve, a peak filter whose cut depth is scaled by a per-sample envelope:
 * setParameters, then prepare, then applyEqCarve. The tests measure the cut at the centre and
 * check frequency clamping. They compare coefficients and output with JUCE IIR peak filters
 * updated every 32 samples. They also check that filter state carries across sub-blocks and
 * blocks, resets on disable, follows the rate fallback, and stays finite on bad or extreme input.
 */
#include "receiver/dsp/EqCarve.h"

#include "tests/receiver/dsp/ReceiverSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

using namespace tarnwick;
using ArrayCoeffs = juce::dsp::IIR::ArrayCoefficients<float>;

CarveSettings carveOn(float frequency, float depth, float width)
{
    return {true, frequency, depth, width};
}

// Runs one second of a sine at probeHz through a carve held at the full envelope and returns
// the steady-state attenuation in dB, measured from the filter's output.
double measuredCutDb(double rate, const CarveSettings& settings, double probeHz)
{
    EqCarve carve;
    carve.setParameters(settings);
    carve.prepare(rate);

    const int length = static_cast<int>(rate);
    juce::AudioBuffer<float> buffer(1, length);
    test::fillSine(buffer, probeHz, rate);
    const juce::AudioBuffer<float> input(buffer);
    const std::vector<float> envelope(static_cast<std::size_t>(length), 1.0f);
    // An envelope of 1 throughout holds the cut at its full depth.
    carve.applyEqCarve(envelope.data(), buffer, length);

    // Only the second half of the second is measured, so the filter's start-up transient does not
    // bias the RMS ratio.
    const int settled = length / 2;
    return -test::gainToDb(test::rms(buffer.getReadPointer(0, settled), length - settled) /
                           test::rms(input.getReadPointer(0, settled), length - settled));
}

TEST(EqCarve, CutsTheDepthAtTheCentreFrequency)
{
    struct Case
    {
        double rate;
        CarveSettings settings;
        double probeHz;
    };
    const Case cases[] = {{48000.0, carveOn(1000.0f, 12.0f, 0.7f), 1000.0},
                          {48000.0, carveOn(5000.0f, 36.0f, 2.0f), 5000.0},
                          {44100.0, carveOn(200.0f, 6.0f, 0.3f), 200.0},
                          // Above 0.45 x rate the filter sits at 0.45 x rate.
                          {44100.0, carveOn(20000.0f, 12.0f, 5.0f), 19845.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.probeHz);
        // Tolerance is 0.05 dB. In the last case, 0.45 x 44100 = 19845 Hz, which is where the
        // probe sits.
        EXPECT_NEAR(measuredCutDb(c.rate, c.settings, c.probeHz), c.settings.depth, 0.05);
    }
}

TEST(EqCarve, ZeroDepthStaysFlat)
{
    // A 0 dB cut leaves both the centre and a distant 150 Hz probe within 1e-4 dB of flat.
    EXPECT_NEAR(measuredCutDb(48000.0, carveOn(1000.0f, 0.0f, 0.7f), 1000.0), 0.0, 1e-4);
    EXPECT_NEAR(measuredCutDb(48000.0, carveOn(1000.0f, 0.0f, 0.7f), 150.0), 0.0, 1e-4);
}

TEST(EqCarve, FrequencyIsClampedToTheAudibleRangeOfTheRate)
{
    // Bounds are 20 Hz and 0.45 x rate. At 48 kHz the ceiling is 21600, so 20 kHz passes; at rate
    // 40 the ceiling is 18. At rate 20 the ceiling of 9 lies under the floor of 20.
    EXPECT_EQ(EqCarve::clampFrequency(20000.0f, 44100.0), 19845.0f);
    EXPECT_EQ(EqCarve::clampFrequency(20000.0f, 48000.0), 20000.0f);
    EXPECT_EQ(EqCarve::clampFrequency(5.0f, 48000.0), 20.0f);
    EXPECT_EQ(EqCarve::clampFrequency(30.0f, 40.0), 18.0f);
    EXPECT_EQ(EqCarve::clampFrequency(10.0f, 20.0), 20.0f); // both bounds apply: the lower wins

    EqCarve carve;
    carve.setParameters(carveOn(20000.0f, 12.0f, 5.0f));
    carve.prepare(44100.0);
    juce::AudioBuffer<float> buffer(2, 32);
    buffer.clear();
    const std::vector<float> envelope(32, 1.0f);
    carve.applyEqCarve(envelope.data(), buffer, 32);

    // The peak filter takes the width as its Q and the depth as the gain factor 10^(-12 / 20),
    // about 0.251.
    const juce::dsp::IIR::Coefficients<float> expected(
        ArrayCoeffs::makePeakFilter(44100.0, 19845.0f, 5.0f, std::pow(10.0f, -12.0f * 0.05f)));
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(carve.getCoefficients()->coefficients[i], expected.coefficients[i]);
}

// The cut of each 32-sample sub-block is taken from the envelope at its last sample; the
// filter state runs on through coefficient changes.
TEST(EqCarve, CoefficientsFollowTheEnvelopeOncePerSubBlock)
{
    constexpr double rate = 48000.0;
    constexpr int length = 100; // three full sub-blocks and a short one
    constexpr float depth = 12.0f;
    EqCarve carve;
    carve.setParameters(carveOn(1000.0f, depth, 1.0f));
    carve.prepare(rate);

    std::vector<float> envelope(length);
    for (int i = 0; i < length; ++i)
        envelope[static_cast<std::size_t>(i)] = static_cast<float>(i) / length;

    juce::AudioBuffer<float> buffer(1, length);
    test::fillNoise(buffer, 3);
    juce::AudioBuffer<float> expected(buffer);

    // One filter whose shared coefficients are replaced in place keeps its state across the
    // changes, as the carve must.
    juce::dsp::IIR::Coefficients<float>::Ptr coefficients = new juce::dsp::IIR::Coefficients<float>;
    juce::dsp::IIR::Filter<float> reference(coefficients);
    for (int start = 0; start < length; start += 32)
    {
        const int end = std::min(start + 32, length);
        // Samples 0 to 31 use envelope[31] = 0.31, a 3.72 dB cut. The short block 96 to 99 uses
        // 0.99, or 11.88 dB, which getLastCutDb must report.
        const float cut = envelope[static_cast<std::size_t>(end - 1)] * depth;
        *coefficients =
            ArrayCoeffs::makePeakFilter(rate, 1000.0f, 1.0f, std::pow(10.0f, -cut * 0.05f));
        for (int i = start; i < end; ++i)
            expected.setSample(0, i, reference.processSample(expected.getSample(0, i)));
    }

    carve.applyEqCarve(envelope.data(), buffer, length);
    for (int i = 0; i < length; ++i)
        ASSERT_NEAR(buffer.getSample(0, i), expected.getSample(0, i), 1e-6f) << "sample " << i;
    EXPECT_FLOAT_EQ(carve.getLastCutDb(), envelope.back() * depth);
}

TEST(EqCarve, SmallCutChangesKeepTheCoefficients)
{
    EqCarve carve;
    carve.setParameters(carveOn(1000.0f, 12.0f, 0.7f));
    carve.prepare(48000.0);
    juce::AudioBuffer<float> buffer(2, 64);
    buffer.clear();

    struct Case
    {
        float envelope;
        float lastCutDb;
    };
    // At depth 12, envelope 0.5004 would be a 6.0048 dB cut, yet the last cut stays 6.0. 0.501, or
    // 6.012 dB, is taken, and so is the return to 0.5.
    const Case cases[] = {{0.5f, 6.0f}, {0.5004f, 6.0f}, {0.501f, 6.012f}, {0.5f, 6.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.envelope);
        const std::vector<float> envelope(64, c.envelope);
        carve.applyEqCarve(envelope.data(), buffer, 64);
        EXPECT_NEAR(carve.getLastCutDb(), c.lastCutDb, 1e-5f);
    }
}

TEST(EqCarve, NewFrequencyAppliesAtTheNextBlockWithASteadyEnvelope)
{
    EqCarve carve;
    carve.setParameters(carveOn(1000.0f, 12.0f, 0.7f));
    carve.prepare(48000.0);
    juce::AudioBuffer<float> buffer(2, 64);
    buffer.clear();
    const std::vector<float> envelope(64, 0.5f);
    carve.applyEqCarve(envelope.data(), buffer, 64);

    // The new frequency reaches the coefficients on the next call without a new prepare, though
    // the envelope, and so the 6 dB cut, is unchanged.
    carve.setParameters(carveOn(3000.0f, 12.0f, 0.7f));
    carve.applyEqCarve(envelope.data(), buffer, 64);

    const juce::dsp::IIR::Coefficients<float> expected(
        ArrayCoeffs::makePeakFilter(48000.0, 3000.0f, 0.7f, std::pow(10.0f, -6.0f * 0.05f)));
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(carve.getCoefficients()->coefficients[i], expected.coefficients[i]);
}

// Channel 0 of a six-channel buffer must match a mono carve exactly, and channel 1 must move by
// more than 1e-4 at sample 100. Channels 2 to 5 must pass unchanged.
TEST(EqCarve, FiltersOnlyTheFirstTwoChannels)
{
    const std::vector<float> envelope(256, 1.0f);

    juce::AudioBuffer<float> six(6, 256);
    test::fillNoise(six, 11);
    const juce::AudioBuffer<float> input(six);
    EqCarve carve;
    carve.setParameters(carveOn(2000.0f, 24.0f, 1.0f));
    carve.prepare(48000.0);
    carve.applyEqCarve(envelope.data(), six, 256);

    juce::AudioBuffer<float> mono(1, 256);
    mono.copyFrom(0, 0, input, 0, 0, 256);
    EqCarve monoCarve;
    monoCarve.setParameters(carveOn(2000.0f, 24.0f, 1.0f));
    monoCarve.prepare(48000.0);
    monoCarve.applyEqCarve(envelope.data(), mono, 256);

    for (int i = 0; i < 256; ++i)
    {
        ASSERT_EQ(mono.getSample(0, i), six.getSample(0, i)) << "sample " << i;
        for (int ch = 2; ch < 6; ++ch)
            ASSERT_EQ(six.getSample(ch, i), input.getSample(ch, i));
    }
    EXPECT_GT(std::abs(six.getSample(1, 100) - input.getSample(1, 100)), 1e-4f);
}

TEST(EqCarve, SwitchingOffAndOnStartsFromRest)
{
    const std::vector<float> envelope(128, 1.0f);
    juce::AudioBuffer<float> impulse(2, 128);
    impulse.clear();
    impulse.setSample(0, 0, 1.0f);
    impulse.setSample(1, 0, 1.0f);

    EqCarve fresh;
    fresh.setParameters(carveOn(500.0f, 18.0f, 0.7f));
    fresh.prepare(48000.0);
    juce::AudioBuffer<float> expected(impulse);
    fresh.applyEqCarve(envelope.data(), expected, 128);

    EqCarve carve;
    carve.setParameters(carveOn(500.0f, 18.0f, 0.7f));
    carve.prepare(48000.0);
    juce::AudioBuffer<float> noise(2, 128);
    test::fillNoise(noise, 5);
    carve.applyEqCarve(envelope.data(), noise, 128); // leaves the filters ringing
    // Disabling and re-enabling through setParameters alone, with no audio between, must clear the
    // ringing state. The impulse response must then match a fresh carve.
    carve.setParameters(CarveSettings{false, 500.0f, 18.0f, 0.7f});
    carve.setParameters(carveOn(500.0f, 18.0f, 0.7f));

    juce::AudioBuffer<float> actual(impulse);
    carve.applyEqCarve(envelope.data(), actual, 128);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 128; ++i)
            ASSERT_EQ(actual.getSample(ch, i), expected.getSample(ch, i)) << ch << ", " << i;
}

TEST(EqCarve, RateOfZeroOrBelowCarvesAsAt48k)
{
    const std::vector<float> envelope(512, 0.8f);
    juce::AudioBuffer<float> expected(2, 512);
    test::fillSine(expected, 3000.0, 48000.0);
    juce::AudioBuffer<float> actual(expected);

    EqCarve reference;
    reference.setParameters(carveOn(3000.0f, 20.0f, 1.5f));
    reference.prepare(48000.0);
    reference.applyEqCarve(envelope.data(), expected, 512);

    // A zero and a negative rate both fall back to 48 kHz and must match the 48 kHz reference bit
    // for bit.
    for (const double badRate : {0.0, -44100.0})
    {
        EqCarve carve;
        carve.setParameters(carveOn(3000.0f, 20.0f, 1.5f));
        carve.prepare(badRate);
        EXPECT_EQ(carve.getSampleRate(), 48000.0);
        juce::AudioBuffer<float> buffer(actual);
        carve.applyEqCarve(envelope.data(), buffer, 512);
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ(buffer.getSample(0, i), expected.getSample(0, i)) << "sample " << i;
    }
}

// A NaN or an infinity is silence to the carve: the run equals one with a 0 there, sample for
// sample, through the next block. The largest floats, at the deepest and narrowest cut and
// the widest, leave filters and output finite.
TEST(EqCarve, ABadSampleIsSilenceAndTheLargestFloatsStayFinite)
{
    std::vector<float> envelope(256);
    for (std::size_t i = 0; i < envelope.size(); ++i)
        envelope[i] = static_cast<float>(i) / 256.0f; // new coefficients every sub-block

    for (const float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE(bad);
        EqCarve spoilt, silenced;
        for (auto* carve : {&spoilt, &silenced})
        {
            carve->setParameters(carveOn(1000.0f, 24.0f, 0.7f));
            carve->prepare(48000.0);
        }
        for (int block = 0; block < 2; ++block)
        {
            juce::AudioBuffer<float> a(2, 256);
            test::fillNoise(a, 3 + block);
            juce::AudioBuffer<float> b(a);
            if (block == 0)
            {
                a.setSample(0, 70, bad);
                b.setSample(0, 70, 0.0f);
            }
            spoilt.applyEqCarve(envelope.data(), a, 256);
            silenced.applyEqCarve(envelope.data(), b, 256);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    ASSERT_EQ(a.getSample(ch, i), b.getSample(ch, i))
                        << "block " << block << " channel " << ch << " sample " << i;
        }
    }

    constexpr float largest = std::numeric_limits<float>::max();
    // Widths 0.05 and 5 give the narrowest and widest cuts at the full 36 dB depth. Channel 0
    // holds plus or minus the largest float for two blocks at a time, and channel 1 flips sign
    // every sample.
    for (const float width : {0.05f, 5.0f})
    {
        SCOPED_TRACE(width);
        EqCarve carve;
        carve.setParameters(carveOn(1000.0f, 36.0f, width));
        carve.prepare(48000.0);
        const std::vector<float> full(256, 1.0f);
        for (int block = 0; block < 8; ++block)
        {
            juce::AudioBuffer<float> buffer(2, 256);
            for (int i = 0; i < 256; ++i)
            {
                buffer.setSample(0, i, block % 4 < 2 ? largest : -largest);
                buffer.setSample(1, i, i % 2 == 0 ? largest : -largest);
            }
            // Every output sample must stay finite over all eight blocks as the state rings at
            // these extremes.
            carve.applyEqCarve(full.data(), buffer, 256);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    ASSERT_TRUE(std::isfinite(buffer.getSample(ch, i)))
                        << "block " << block << " channel " << ch << " sample " << i;
        }
    }
}

} // namespace
