/*
 * Checks that SignalSource output rendered across uneven blocks matches a closed per-sample
 * formula, that file-backed audio plays once and then stays silent, and that OutputWriter's WAV
 * and raw files give back the exact float values written. A helper renders a source block by block
 * at 48 kHz and joins the blocks. Any seam at a block boundary therefore shows up as a mismatch at
 * that sample index.
 */
#include "tools/testhost/SignalSource.h"
#include "tools/testhost/OutputWriter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarnwick
{
namespace
{
// Each block continues where the previous one stopped, so blocks of {1, 7, 64, 3} yield 75
// consecutive samples whose indices match the formula's n.
std::vector<float> renderInBlocks(SignalSource source, std::initializer_list<int> blockSizes)
{
    std::vector<float> out;
    for (int size : blockSizes)
    {
        std::vector<float> block((size_t) size);
        source.render(block.data(), size, 48000.0);
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

TEST(SignalSource, BlocksJoinWithoutSeamAndFollowTheirFormula)
{
    const double twoPi = juce::MathConstants<double>::twoPi;
    struct Case
    {
        const char* name;
        SignalSource source;
        std::function<float(int64_t)> formula;
    };
    // Ramp starts at 0.5 for n = 0, since the formula uses n + 1. The dc burst has 3 samples on
    // and 4 off, a period of 7, so samples 3 to 6 are zero and sample 7 is 0.8 again.
    const std::vector<Case> cases{
        {"sine", SignalSource::sine(997.0, 0.5f),
         [&](int64_t n) { return (float) (0.5 * std::sin(twoPi * 997.0 * (double) n / 48000.0)); }},
        {"dc", SignalSource::dc(-0.25f), [](int64_t) { return -0.25f; }},
        {"ramp", SignalSource::ramp(0.5f), [](int64_t n) { return 0.5f * (float) (n + 1); }},
        {"dc burst", SignalSource::burst(0.0, 0.8f, 3, 4),
         [](int64_t n) { return n % 7 < 3 ? 0.8f : 0.0f; }},
        {"tone burst", SignalSource::burst(1000.0, 1.0f, 10, 5),
         [&](int64_t n)
         {
             // The tone restarts its phase at each burst: n = 16 gives k = 1, the same value as n
             // = 1.
             const int64_t k = n % 15;
             return k < 10 ? (float) std::sin(twoPi * 1000.0 * (double) k / 48000.0) : 0.0f;
         }},
    };

    for (const auto& c : cases)
    {
        // Block edges fall after samples 0, 7 and 71, so a source that loses or repeats state
        // across calls fails at one of them.
        const auto samples = renderInBlocks(c.source, {1, 7, 64, 3});
        for (size_t n = 0; n < samples.size(); ++n)
            ASSERT_EQ(samples[n], c.formula((int64_t) n)) << c.name << " sample " << n;
    }
}

TEST(SignalSource, FileAudioPlaysOnceThenSilenceAndClampsTheChannel)
{
    auto audio = std::make_shared<juce::AudioBuffer<float>>(1, 3);
    for (int i = 0; i < 3; ++i)
        audio->setSample(0, i, 0.1f * (float) (i + 1));

    // Channel 1 is asked of a one-channel buffer. Blocks of 2 and 3 give five samples: the three
    // file samples from channel 0, then zeros.
    const auto samples = renderInBlocks(SignalSource::samples(audio, 1), {2, 3});
    EXPECT_EQ(samples, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.0f, 0.0f}));
}

TEST(OutputWriter, WavAndRawFilesHoldTheSamplesExactly)
{
    juce::AudioBuffer<float> block(2, 5);
    // Values outside -1..1 and of tiny magnitude would be altered by any conversion other than
    // 32-bit float, so equality proves none took place.
    const float values[2][5] = {{0.0f, 1.5f, -2.25f, 1e-7f, 0.333333343f},
                                {-1.0f, 123456.0f, 0.5f, -1e-30f, 1.0f}};
    for (int c = 0; c < 2; ++c)
        block.copyFrom(c, 0, values[c], 5);

    const auto wavFile = juce::File::createTempFile(".wav");
    const auto rawFile = juce::File::createTempFile(".raw");
    {
        OutputWriter wav(wavFile, OutputWriter::Format::wav, 48000.0, 2);
        OutputWriter raw(rawFile, OutputWriter::Format::raw, 48000.0, 2);
        for (int i = 0; i < 2; ++i)
        {
            wav.write(block);
            raw.write(block);
        }
    }

    const auto wavBack = readAudioFile(wavFile);
    ASSERT_EQ(wavBack->getNumChannels(), 2);
    ASSERT_EQ(wavBack->getNumSamples(), 10);
    juce::MemoryBlock rawBack;
    ASSERT_TRUE(rawFile.loadFileAsData(rawBack));
    // The raw file has no header: 10 frames × 2 channels × 4 bytes = 80 bytes.
    ASSERT_EQ(rawBack.getSize(), 10u * 2u * sizeof(float));
    const auto* interleaved = static_cast<const float*>(rawBack.getData());

    for (int n = 0; n < 10; ++n)
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_EQ(wavBack->getSample(c, n), values[c][n % 5]) << c << "," << n;
            // Raw data is interleaved, so channel c of frame n sits at n * 2 + c. Both writes
            // repeat the block, hence n % 5.
            EXPECT_EQ(interleaved[n * 2 + c], values[c][n % 5]) << c << "," << n;
        }
    wavFile.deleteFile();
    rawFile.deleteFile();
}

} // namespace
} // namespace tarnwick
