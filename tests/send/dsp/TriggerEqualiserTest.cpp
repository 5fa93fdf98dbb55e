/*
 * Tests TriggerEqualiser by measuring sine gains against reference magnitudes and by comparing its
 * output, bit for bit, with other ways of running the same bands. An equaliser is prepared with a
 * rate and a channel count. Process then takes a buffer and settings, redesigning bands from the
 * settings while keeping filter state, so block splits and knob moves must leave the audio
 * continuous; prepare clears that state. getBand exposes each band's type, design and section, so
 * tests can rebuild bands as standalone EqBand objects or compare coefficients with a freshly
 * designed equaliser. Further tests cover channels beyond the prepared count, unprepared and empty
 * buffers, non-finite and huge samples, extreme settings at common rates, and a peak whose
 * correction cannot be fitted.
 */
#include "send/dsp/TriggerEqualiser.h"
#include "tests/send/dsp/SignalTestUtils.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace tarnwick
{
namespace
{

using test::fillNoise;
using test::fillSine;
using test::measureSineGainDb;

// A fresh mono equaliser per call, so no earlier measurement leaks state. measureSineGainDb feeds
// 512-sample blocks and measures one second after half a second of settling.
double measureEqGainDb(const EqualiserSettings& settings, double sampleRate, double frequency)
{
    TriggerEqualiser eq;
    eq.prepare(sampleRate, 1);
    return measureSineGainDb([&](juce::AudioBuffer<float>& b) { eq.process(b, settings); },
                             frequency, sampleRate);
}

// Only the low shelf's fields are set; the peak and high shelf keep the defaults of
// EqualiserSettings.
EqualiserSettings lowShelf(float freq, float gainDb)
{
    EqualiserSettings s;
    s.lowShelfFreq = freq;
    s.lowShelfGainDb = gainDb;
    return s;
}

EqualiserSettings peak(float freq, float gainDb, float q)
{
    EqualiserSettings s;
    s.peakFreq = freq;
    s.peakGainDb = gainDb;
    s.peakQ = q;
    return s;
}

EqualiserSettings highShelf(float freq, float gainDb)
{
    EqualiserSettings s;
    s.highShelfFreq = freq;
    s.highShelfGainDb = gainDb;
    return s;
}

// One reference point: settings, rate, the probe frequency, the expected gain there in dB, and how
// far the measurement may stray.
struct MagnitudeCase
{
    const char* name;
    EqualiserSettings settings;
    double sampleRate;
    double frequency;
    double expectedDb;
    double toleranceDb;
};

class EqualiserMagnitude : public ::testing::TestWithParam<MagnitudeCase>
{
};

TEST_P(EqualiserMagnitude, MatchesReference)
{
    const auto& c = GetParam();
    EXPECT_NEAR(measureEqGainDb(c.settings, c.sampleRate, c.frequency), c.expectedDb,
                c.toleranceDb);
}

// Each case measures a single band at one frequency. At the shelf corner the gain is half the
// shelf's dB, e.g. 3 of 6, and well away from a band the gain returns to near 0 dB.
INSTANTIATE_TEST_SUITE_P(
    References, EqualiserMagnitude,
    ::testing::Values(
        MagnitudeCase{"LowShelfAt1Hz", lowShelf(100, 6), 48000, 1, 6.0, 0.05},
        MagnitudeCase{"LowShelfAtCorner", lowShelf(100, 6), 48000, 100, 3.0, 0.05},
        MagnitudeCase{"LowShelfAt1k", lowShelf(100, 6), 48000, 1000, 0.0, 0.05},
        MagnitudeCase{"LowShelfAt10k", lowShelf(100, 6), 48000, 10000, 0.0, 0.05},
        MagnitudeCase{"PeakCut", peak(1000, -9, 0.7f), 48000, 1000, -9.0, 0.05},
        MagnitudeCase{"PeakCutAt100", peak(1000, -9, 0.7f), 48000, 100, -0.2, 0.05},
        MagnitudeCase{"PeakCutAt8k", peak(1000, -9, 0.7f), 48000, 8000, -0.3, 0.05},
        MagnitudeCase{"NarrowPeak", peak(7000, 18, 10), 48000, 7000, 18.0, 0.05},
        MagnitudeCase{"NarrowPeakAt8k", peak(7000, 18, 10), 48000, 8000, 3.2, 0.05},
        MagnitudeCase{"HighShelfNearNyquist", highShelf(20000, 6), 48000, 20000, 2.77, 0.01},
        // At fs/6 and fs/3 the correction pins the magnitude to the analog prototype's.
        MagnitudeCase{"HighShelfCornerAtSixthOfRate", highShelf(8000, 6), 48000, 8000, 3.0, 0.01},
        MagnitudeCase{"PeakAtSixthOfRate", peak(7350, 12, 2), 44100, 7350, 12.0, 0.01},
        MagnitudeCase{"PeakAtThirdOfRate", peak(7350, -15, 0.5f), 22050, 7350, -15.0, 0.01},
        MagnitudeCase{"HighShelfCornerAtSixthOf96k", highShelf(16000, -12), 96000, 16000, -6.0,
                      0.01}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TriggerEqualiser, PassesAudioUnchangedAtZeroGain)
{
    // The default settings are included, so the test relies on them leaving audio unchanged, as a
    // zero-gain narrow peak and a zero-gain shelf near Nyquist must.
    for (const auto& settings : {EqualiserSettings{}, peak(200, 0, 10), highShelf(20000, 0)})
    {
        TriggerEqualiser eq;
        eq.prepare(48000, 2);
        for (int blockIndex = 0; blockIndex < 8; ++blockIndex)
        {
            juce::AudioBuffer<float> input(2, 512);
            // A different noise seed per block, so every block is new audio running through
            // continuing filter state.
            fillNoise(input, 0.8f, blockIndex);
            juce::AudioBuffer<float> output(input);
            eq.process(output, settings);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    ASSERT_NEAR(output.getSample(ch, i), input.getSample(ch, i), 1.0e-5f);
        }
    }
}

// Designed anew every block: splitting the audio into blocks must not reset the filters.
TEST(TriggerEqualiser, RedesignKeepsFilterState)
{
    // All three bands have gain here, so a state reset in any one of them would show.
    const auto settings = []
    {
        auto s = lowShelf(150, 9);
        s.peakGainDb = -6;
        s.highShelfGainDb = 4;
        return s;
    }();

    juce::AudioBuffer<float> whole(2, 2048);
    fillNoise(whole, 0.5f, 7);
    juce::AudioBuffer<float> split(whole);

    TriggerEqualiser one, many;
    one.prepare(48000, 2);
    many.prepare(48000, 2);
    one.process(whole, settings);
    for (int start = 0; start < 2048; start += 256)
    {
        // This buffer refers to 256 samples of split starting at start, without copying, so the
        // eight blocks filter split in place and can be compared sample by sample with the
        // single-pass result.
        juce::AudioBuffer<float> block(split.getArrayOfWritePointers(), 2, start, 256);
        many.process(block, settings);
    }

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 2048; ++i)
            ASSERT_EQ(split.getSample(ch, i), whole.getSample(ch, i)) << "sample " << i;
}

// The equaliser runs its three bands in one pass with the channels side by side; every output
// sample must be exactly what the bands give run one after another over the block.
TEST(TriggerEqualiser, MatchesBandsRunInTurn)
{
    EqualiserSettings settings{150.0f, 9.0f, 2500.0f, -7.5f, 2.0f, 6000.0f, 4.0f};
    // The channel counts include odd ones and ones above two, so any grouping of channels side by
    // side meets a remainder.
    for (const int channels : {1, 2, 3, 5})
    {
        TriggerEqualiser eq;
        eq.prepare(48000, channels);
        // Designing here gives each band a type to copy into its standalone counterpart before any
        // audio runs.
        eq.updateBands(settings);
        std::array<EqBand, TriggerEqualiser::numBands> bands;
        for (int b = 0; b < TriggerEqualiser::numBands; ++b)
        {
            const auto& band = eq.getBand(b);
            bands[(std::size_t) b].setType(band.getType());
            bands[(std::size_t) b].prepare(48000, channels);
        }

        int blockIndex = 0;
        // Sizes of 1 and 0 run between larger blocks and must leave the two paths in step.
        for (const int size : {512, 1, 0, 77, 1024})
        {
            // settings lives outside the channel loop, so the peak gain keeps rising across all
            // twenty blocks, from −7.5 to +2.5 dB.
            settings.peakGainDb += 0.5f; // a redesign between blocks
            juce::AudioBuffer<float> buffer(channels, size);
            fillNoise(buffer, 0.5f, ++blockIndex);
            juce::AudioBuffer<float> expected(buffer);

            eq.process(buffer, settings);
            for (int b = 0; b < TriggerEqualiser::numBands; ++b)
            {
                const auto& band = eq.getBand(b);
                auto& reference = bands[(std::size_t) b];
                // Each reference band takes the design the equaliser just used, then filters the
                // whole block before the next band, in band order.
                reference.update(band.getFrequency(), band.getQ(), band.getGain());
                reference.process(expected.getArrayOfWritePointers(), channels, size);
            }

            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < size; ++i)
                    ASSERT_EQ(buffer.getSample(ch, i), expected.getSample(ch, i))
                        << channels << " channels, block " << blockIndex << ", channel " << ch
                        << ", sample " << i;
        }
    }
}

// Bands skip the design while their settings stand still; any change, a new rate or a new
// channel count must still give exactly the coefficients of a fresh design.
TEST(TriggerEqualiser, DesignFollowsEveryChange)
{
    using Change = std::function<void(EqualiserSettings&, double&, int&)>;
    // The changes accumulate: each one keeps all earlier ones, so by the channel step the rate is
    // already 96 kHz.
    const std::vector<std::pair<const char*, Change>> changes{
        {"low shelf frequency", [](auto& s, auto&, auto&) { s.lowShelfFreq = 220.0f; }},
        {"low shelf gain", [](auto& s, auto&, auto&) { s.lowShelfGainDb = -3.0f; }},
        {"peak frequency", [](auto& s, auto&, auto&) { s.peakFreq = 3100.0f; }},
        {"peak gain", [](auto& s, auto&, auto&) { s.peakGainDb = 5.5f; }},
        {"peak Q", [](auto& s, auto&, auto&) { s.peakQ = 3.0f; }},
        {"high shelf frequency", [](auto& s, auto&, auto&) { s.highShelfFreq = 12000.0f; }},
        {"high shelf gain", [](auto& s, auto&, auto&) { s.highShelfGainDb = -9.0f; }},
        {"rate", [](auto&, auto& rate, auto&) { rate = 96000.0; }},
        {"channels", [](auto&, auto&, auto& channels) { channels = 1; }},
    };

    EqualiserSettings settings{150.0f, 9.0f, 2500.0f, -7.5f, 2.0f, 6000.0f, 4.0f};
    double rate = 44100.0;
    int channels = 2;
    TriggerEqualiser eq;
    eq.prepare(rate, channels);
    eq.updateBands(settings);
    for (const auto& [name, change] : changes)
    {
        change(settings, rate, channels);
        // The same equaliser is re-prepared and redesigned at every step, whether or not the
        // change touched the rate or channels, and must then match a fresh design.
        eq.prepare(rate, channels);
        eq.updateBands(settings);

        TriggerEqualiser fresh;
        fresh.prepare(rate, channels);
        fresh.updateBands(settings);
        for (int b = 0; b < TriggerEqualiser::numBands; ++b)
        {
            const auto& got = eq.getBand(b).getSection().getCoefficients();
            const auto& want = fresh.getBand(b).getSection().getCoefficients();
            // Every coefficient field and the correction flag are compared exactly, so a skipped
            // redesign shows up as any difference at all.
            EXPECT_TRUE(got.g == want.g && got.k == want.k && got.d == want.d &&
                        got.m0 == want.m0 && got.m1 == want.m1 && got.m2 == want.m2 &&
                        got.b0 == want.b0 && got.b1 == want.b1 && got.b2 == want.b2 &&
                        got.firEnabled == want.firEnabled)
                << "after a change of the " << name << ", band " << b;
        }
    }
}

// Largest sample-to-sample step of a 100 Hz sine through a +12 dB low shelf, in steady state
// and at the start of block 30, where `atBlock30` changes something.
struct Steps
{
    // The largest step from block 10 on, leaving out the first sample of block 30, so the filter's
    // start-up does not count.
    float steady = 0.0f;
    // The step from the last sample of block 29 to the first of block 30, across the moment of the
    // change.
    float atChange = 0.0f;
};

Steps stepsAroundChange(const std::function<void(TriggerEqualiser&, EqualiserSettings&)>& atBlock30)
{
    constexpr double rate = 48000;
    TriggerEqualiser eq;
    eq.prepare(rate, 1);
    auto settings = lowShelf(300, 12);

    juce::AudioBuffer<float> block(1, 512);
    Steps steps;
    // previous carries across blocks, so the step at each block start spans the block boundary.
    float previous = 0.0f;
    for (int blockIndex = 0; blockIndex < 40; ++blockIndex)
    {
        if (blockIndex == 30)
            atBlock30(eq, settings);
        // The sine's start is the block index times 512, so the input itself never jumps; any jump
        // comes from the equaliser.
        fillSine(block, 100, rate, 0.25, blockIndex * 512LL);
        eq.process(block, settings);
        for (int i = 0; i < 512; ++i)
        {
            const float step = std::abs(block.getSample(0, i) - previous);
            previous = block.getSample(0, i);
            if (blockIndex == 30 && i == 0)
                steps.atChange = step;
            else if (blockIndex >= 10)
                steps.steady = std::max(steps.steady, step);
        }
    }
    return steps;
}

// A knob move changes the response at the next block but keeps the filter running; clearing
// the state instead (as prepare does) shows what a click would look like.
TEST(TriggerEqualiser, KnobMoveDoesNotClick)
{
    // Moving the shelf from 12 to 11.9 dB may make the step across the change less than twice the
    // steady maximum.
    const auto moved = stepsAroundChange([](auto&, auto& s) { s.lowShelfGainDb = 11.9f; });
    EXPECT_LT(moved.atChange, 2.0f * moved.steady);

    const auto reset = stepsAroundChange([](auto& eq, auto&) { eq.prepare(48000, 1); });
    // A prepare mid-stream clears the filter state, and the resulting transient must exceed five
    // times the steady step, proving the measurement can see a click.
    EXPECT_GT(reset.atChange, 5.0f * reset.steady);
}

TEST(TriggerEqualiser, PrepareClearsState)
{
    const auto settings = peak(500, 12, 4);
    juce::AudioBuffer<float> input(2, 512);
    fillNoise(input, 0.5f, 3);

    TriggerEqualiser used;
    used.prepare(48000, 2);
    juce::AudioBuffer<float> warmUp(input);
    used.process(warmUp, settings);
    // Prepare after warm-up must leave no trace: the next block must equal, bit for bit, what a
    // never-used equaliser produces.
    used.prepare(48000, 2);
    juce::AudioBuffer<float> afterPrepare(input);
    used.process(afterPrepare, settings);

    TriggerEqualiser fresh;
    fresh.prepare(48000, 2);
    juce::AudioBuffer<float> expected(input);
    fresh.process(expected, settings);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ(afterPrepare.getSample(ch, i), expected.getSample(ch, i));
}

TEST(TriggerEqualiser, ChannelsBeyondPreparedCountPassUnfiltered)
{
    TriggerEqualiser eq;
    eq.prepare(48000, 1);
    juce::AudioBuffer<float> buffer(3, 512);
    fillNoise(buffer, 0.5f, 11);
    juce::AudioBuffer<float> input(buffer);

    // The equaliser was prepared for one channel but gets three; channel 0 must change and
    // channels 1 and 2 must pass exactly as they came.
    eq.process(buffer, lowShelf(200, 12));

    bool firstChanged = false;
    for (int i = 0; i < 512; ++i)
    {
        firstChanged = firstChanged || buffer.getSample(0, i) != input.getSample(0, i);
        ASSERT_EQ(buffer.getSample(1, i), input.getSample(1, i));
        ASSERT_EQ(buffer.getSample(2, i), input.getSample(2, i));
    }
    EXPECT_TRUE(firstChanged);
}

TEST(TriggerEqualiser, UnpreparedOrEmptyBuffersAreLeftAlone)
{
    TriggerEqualiser unprepared;
    juce::AudioBuffer<float> buffer(2, 64);
    fillNoise(buffer, 0.5f, 5);
    juce::AudioBuffer<float> input(buffer);
    // Never prepared, the equaliser must not alter the audio; channel 0 is compared.
    unprepared.process(buffer, lowShelf(200, 12));
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(buffer.getSample(0, i), input.getSample(0, i));

    TriggerEqualiser eq;
    eq.prepare(48000, 2);
    juce::AudioBuffer<float> noChannels(0, 64), noSamples(2, 0);
    eq.process(noChannels, lowShelf(200, 12));
    eq.process(noSamples, lowShelf(200, 12));
    // Neither empty buffer may move the first band's state off zero.
    EXPECT_EQ(eq.getBand(0).getSection().getState(0).s1, 0.0f);
}

TEST(TriggerEqualiser, RecoversAfterNonFiniteInput)
{
    TriggerEqualiser eq;
    eq.prepare(48000, 2);
    const auto settings = peak(1000, 6, 1);

    juce::AudioBuffer<float> bad(2, 512);
    fillNoise(bad, 0.5f, 1);
    // A NaN in one channel and an infinity in the other, at different samples, in the same block.
    bad.setSample(0, 100, std::numeric_limits<float>::quiet_NaN());
    bad.setSample(1, 200, std::numeric_limits<float>::infinity());
    eq.process(bad, settings);

    juce::AudioBuffer<float> good(2, 512);
    fillNoise(good, 0.5f, 2);
    // The next clean block must come out fully finite, so the bad samples left no lasting trace in
    // any channel's state.
    eq.process(good, settings);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE(std::isfinite(good.getSample(ch, i)));
}

// Every band at one corner of its range, all with the same gain.
EqualiserSettings extremeSettings(bool lowCorner, float gainDb)
{
    EqualiserSettings s;
    // lowCorner puts every band at the bottom of its frequency range, with the widest peak at Q
    // 0.1; otherwise every band sits at the top, with the narrowest peak at Q 10.
    s.lowShelfFreq = lowCorner ? 20.0f : 500.0f;
    s.peakFreq = lowCorner ? 200.0f : 8000.0f;
    s.peakQ = lowCorner ? 0.1f : 10.0f;
    s.highShelfFreq = lowCorner ? 1000.0f : 20000.0f;
    s.lowShelfGainDb = s.peakGainDb = s.highShelfGainDb = gainDb;
    return s;
}

// Extreme corners of every band's range stay corrected, finite and stable at common rates.
TEST(TriggerEqualiser, ExtremeSettingsStayStableAndCorrected)
{
    // Five rates, two gains and two corners give 20 runs of 50 noise blocks each.
    for (const double rate : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0})
        for (const float gainDb : {-18.0f, 18.0f})
            for (const bool lowCorner : {true, false})
            {
                const auto s = extremeSettings(lowCorner, gainDb);
                TriggerEqualiser eq;
                eq.prepare(rate, 2);
                juce::AudioBuffer<float> buffer(2, 512);
                for (int blockIndex = 0; blockIndex < 50; ++blockIndex)
                {
                    fillNoise(buffer, 0.5f, blockIndex);
                    eq.process(buffer, s);
                }
                SCOPED_TRACE(testing::Message() << rate << " Hz, " << gainDb << " dB");
                // Every band must still have its correction in use at these corners and rates.
                for (int band = 0; band < TriggerEqualiser::numBands; ++band)
                    EXPECT_TRUE(eq.getBand(band).getSection().getCoefficients().firEnabled);
                // Noise of 0.5 boosted by at most 3 x 18 dB stays well below 1000.
                EXPECT_LT(buffer.getMagnitude(0, 512), 1000.0f);
                EXPECT_TRUE(std::isfinite(buffer.getMagnitude(0, 512)));
            }
}

// The largest floats, held and alternating, at the extreme corners: the filters' arithmetic
// never overflows. And 1e30 is audio: it comes out as a unit impulse's response times 1e30.
TEST(TriggerEqualiser, HugeSamplesStayFiniteAndAreFilteredAsAudio)
{
    constexpr float largest = std::numeric_limits<float>::max();
    for (const double rate : {22050.0, 48000.0, 192000.0})
        for (const float gainDb : {-18.0f, 18.0f})
            for (const bool lowCorner : {true, false})
            {
                SCOPED_TRACE(testing::Message() << rate << " Hz, " << gainDb << " dB, "
                                                << (lowCorner ? "low" : "high") << " corner");
                const auto s = extremeSettings(lowCorner, gainDb);
                TriggerEqualiser eq;
                eq.prepare(rate, 2);
                juce::AudioBuffer<float> buffer(2, 512);
                for (int blockIndex = 0; blockIndex < 8; ++blockIndex)
                {
                    for (int i = 0; i < 512; ++i)
                    {
                        // Channel 0 holds each sign for two blocks, giving step changes; channel 1
                        // alternates every sample, a tone at Nyquist.
                        buffer.setSample(0, i, blockIndex % 4 < 2 ? largest : -largest);
                        buffer.setSample(1, i, i % 2 == 0 ? largest : -largest);
                    }
                    eq.process(buffer, s);
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < 512; ++i)
                            ASSERT_TRUE(std::isfinite(buffer.getSample(ch, i)))
                                << "block " << blockIndex << " channel " << ch << " sample " << i;
                }
                for (int band = 0; band < TriggerEqualiser::numBands; ++band)
                    for (int ch = 0; ch < 2; ++ch)
                    {
                        const auto& state = eq.getBand(band).getSection().getState(ch);
                        // The states of every band and channel must be finite after the run, not
                        // only the output samples.
                        EXPECT_TRUE(std::isfinite(state.s1 + state.s2 + state.x1 + state.x2));
                    }

                // Filters a single impulse of the given height with a fresh mono equaliser and
                // returns the response.
                const auto impulseResponse = [&](float height)
                {
                    TriggerEqualiser fresh;
                    fresh.prepare(rate, 1);
                    juce::AudioBuffer<float> impulse(1, 512);
                    impulse.clear();
                    impulse.setSample(0, 0, height);
                    fresh.process(impulse, s);
                    return impulse;
                };
                const auto unit = impulseResponse(1.0f);
                const auto huge = impulseResponse(1.0e30f);
                const float scale = unit.getMagnitude(0, 512);
                // A linear filter scales with its input, so dividing the huge response by 1e30
                // must give the unit response back to within 1e-5 of the unit response's peak.
                for (int i = 0; i < 512; ++i)
                    ASSERT_NEAR(huge.getSample(0, i) / 1.0e30f, unit.getSample(0, i),
                                1.0e-5f * scale)
                        << "sample " << i;
            }
}

// At low rates a peak above Nyquist has no real correction: run uncorrected, never NaN.
TEST(TriggerEqualiser, UnfittableCorrectionFallsBackToFiniteOutput)
{
    TriggerEqualiser eq;
    eq.prepare(8000, 1);
    // At 8 kHz, Nyquist is 4 kHz, so this peak lies above it.
    const auto settings = peak(4325.93f, 18, 2);
    juce::AudioBuffer<float> buffer(1, 512);
    for (int blockIndex = 0; blockIndex < 10; ++blockIndex)
    {
        fillSine(buffer, 1000, 8000, 0.5, blockIndex * 512LL);
        eq.process(buffer, settings);
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE(std::isfinite(buffer.getSample(0, i)));
    }
    // Band 1, the peak's band here, must run without the correction; b0 of 1 is checked along with
    // the flag.
    EXPECT_FALSE(eq.getBand(1).getSection().getCoefficients().firEnabled);
    EXPECT_EQ(eq.getBand(1).getSection().getCoefficients().b0, 1.0f);
}

} // namespace
} // namespace tarnwick
