#include "send/dsp/TriggerCompressor.h"
#include "tests/send/dsp/CompressorReference.h"
#include "tests/send/dsp/SignalTestUtils.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace tarnwick
{
namespace
{

using test::CompressorTimes;
using test::dbToGain;
using test::ReferenceCompressor;

struct ReferenceCase
{
    const char* name;
    double sampleRate;
    int channels;
    float threshold; // parameter 0..100
    float makeupDb;
    bool limit;
    bool automateThreshold; // a new threshold in every block, as host automation would
};

// Levels relative to the threshold and how long each lasts: a hard attack, small and large
// releases, the knee from both sides, silence.
struct Segment
{
    double overDb;
    double seconds;
};
constexpr std::array<Segment, 9> program{{{-200, 0.05},
                                          {20, 0.3},
                                          {14, 0.15},
                                          {-1, 0.3},
                                          {12, 0.1},
                                          {-200, 0.6},
                                          {6, 0.2},
                                          {3, 0.3},
                                          {-3, 0.2}}};

// Noise whose RMS follows the program around the given threshold; the second channel is partly
// independent of the first, so the channel mean is not simply one channel.
juce::AudioBuffer<float> makeProgram(const ReferenceCase& c)
{
    const double thresholdDb = -3.0 - c.threshold * 0.01 * 47.0;
    int total = 0;
    for (const auto& segment : program)
        total += (int) (segment.seconds * c.sampleRate);

    juce::AudioBuffer<float> input(c.channels, total);
    juce::Random random(1234);
    int i = 0;
    for (const auto& segment : program)
    {
        // Uniform noise on [-1, 1] has an RMS of 1/sqrt(3).
        const double amplitude =
            segment.overDb < -100.0 ? 0.0 : dbToGain(thresholdDb + segment.overDb) * std::sqrt(3.0);
        for (int n = 0; n < (int) (segment.seconds * c.sampleRate); ++n, ++i)
        {
            const double common = 2.0 * random.nextDouble() - 1.0;
            for (int ch = 0; ch < c.channels; ++ch)
            {
                const double own = 2.0 * random.nextDouble() - 1.0;
                input.setSample(
                    ch, i, (float) (amplitude * (ch == 0 ? common : 0.7 * common + 0.3 * own)));
            }
        }
    }
    return input;
}

struct Comparison
{
    double maxRelativeError = 0.0;
    double maxReductionError = 0.0; // dB, after each block
    double maxReductionDb = 0.0;    // how hard the program drove the reference
};

// Runs the compressor and the reference over the program in blocks of uneven sizes (including
// empty and single-sample ones) and compares every output sample.
Comparison compareWithReference(const ReferenceCase& c, CompressorTimes times = {})
{
    const auto input = makeProgram(c);
    TriggerCompressor compressor;
    compressor.prepare(c.sampleRate);
    ReferenceCompressor reference(c.sampleRate, times);

    constexpr std::array blockSizes{512, 1, 37, 0, 2048, 160, 999};
    Comparison result;
    int start = 0;
    for (int blockIndex = 0; start < input.getNumSamples(); ++blockIndex)
    {
        const int n = std::min(blockSizes[(std::size_t) blockIndex % blockSizes.size()],
                               input.getNumSamples() - start);
        CompressorSettings settings{c.threshold, c.makeupDb, c.limit};
        if (c.automateThreshold)
            settings.threshold = 50.0f + 30.0f * (float) std::sin(blockIndex * 0.3);

        juce::AudioBuffer<float> block(c.channels, n);
        for (int ch = 0; ch < c.channels; ++ch)
            block.copyFrom(ch, 0, input, ch, start, n);
        const auto expected =
            reference.process(block, settings.threshold, settings.makeupDb, settings.limit);
        compressor.process(block, settings);

        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const double want = expected[(std::size_t) ch][(std::size_t) i];
                const double error = std::abs(block.getSample(ch, i) - want);
                result.maxRelativeError =
                    std::max(result.maxRelativeError,
                             want == 0.0 ? (error == 0.0 ? 0.0 : 1.0) : error / std::abs(want));
            }
        result.maxReductionError =
            std::max(result.maxReductionError,
                     std::abs(compressor.getGainReductionDb() - reference.gainReductionDb));
        result.maxReductionDb = std::max(result.maxReductionDb, reference.gainReductionDb);
        start += n;
    }
    return result;
}

class CompressorAgainstReference : public ::testing::TestWithParam<ReferenceCase>
{
};

TEST_P(CompressorAgainstReference, FollowsFormulaSampleBySample)
{
    const auto result = compareWithReference(GetParam());
    EXPECT_GT(result.maxReductionDb, 5.0); // the program really compresses
    EXPECT_LE(result.maxRelativeError, 1e-6);
    EXPECT_LE(result.maxReductionError, 1e-5);
}

// The comparison is only worth its tolerance if it fails a compressor whose times are swapped
// or a few percent off, which comparisons of speeds let through.
TEST_P(CompressorAgainstReference, ComparisonCatchesWrongTimes)
{
    struct Fault
    {
        const char* name;
        CompressorTimes times;
    };
    const std::array faults{Fault{"attack and fast release swapped", {0.03, 0.1, 0.01, 0.4}},
                            Fault{"fast and slow release swapped", {0.03, 0.01, 0.4, 0.1}},
                            Fault{"detector and attack swapped", {0.01, 0.03, 0.1, 0.4}},
                            Fault{"detector 5% slow", {0.0315, 0.01, 0.1, 0.4}},
                            Fault{"attack 5% slow", {0.03, 0.0105, 0.1, 0.4}},
                            Fault{"fast release 5% slow", {0.03, 0.01, 0.105, 0.4}},
                            Fault{"slow release 5% fast", {0.03, 0.01, 0.1, 0.38}}};
    for (const auto& fault : faults)
        EXPECT_GT(compareWithReference(GetParam(), fault.times).maxRelativeError, 1e-4)
            << fault.name;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, CompressorAgainstReference,
    ::testing::Values(ReferenceCase{"Default48kStereo", 48000, 2, 40, 0, false, false},
                      ReferenceCase{"LimitAndMakeup44kMono", 44100, 1, 100, 6, true, false},
                      ReferenceCase{"HighThresholdAndCut96kStereo", 96000, 2, 0, -12, false, false},
                      ReferenceCase{"Automated192kStereo", 192000, 2, 50, 3, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tarnwick
