// The whole VORN Send block (bus publishing, delay, meters, compressor and
// equaliser) against what a user would otherwise put on the trigger track:
// the framework's compressor followed by three IIR bands, over the same audio.
#include "benchmarks/support/BenchmarkSupport.h"
#include "send/processor/TarnwickSendAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <array>

namespace
{
using namespace tarnwick::bench;
using Processor = tarnwick::vorn::TarnwickSendAudioProcessor;

// The settings both chains run with: the Send's compressor threshold 60 maps to
// -31.2 dB; its default ratio is 2.618, and the bands are those of the DSP benchmarks.
constexpr float thresholdDb = -31.2f;
constexpr float ratio = 2.618f;
constexpr float lowShelfHz = 80.0f, lowShelfDb = 4.0f;
constexpr float peakHz = 2500.0f, peakDb = -6.0f, peakQ = 1.2f;
constexpr float highShelfHz = 9000.0f, highShelfDb = 3.0f;

void BM_SendProcessBlock(benchmark::State& state, bool stagesOn)
{
    Processor processor;
    if (!processor.getLevelBus().isMapped())
    {
        state.SkipWithError("the level bus is not mapped");
        return;
    }
    PlayHead playHead;
    processor.setPlayHead(&playHead);
    processor.setPlayConfigDetails(numChannels, numChannels, sampleRate, blockSize);
    processor.prepareToPlay(sampleRate, blockSize);

    setPlain(processor, "compEnabled", stagesOn ? 1.0f : 0.0f);
    setPlain(processor, "eqEnabled", stagesOn ? 1.0f : 0.0f);
    setPlain(processor, "compThreshold", 60.0f);
    setPlain(processor, "lowShelfFreq", lowShelfHz);
    setPlain(processor, "lowShelfGain", lowShelfDb);
    setPlain(processor, "peakFreq", peakHz);
    setPlain(processor, "peakGain", peakDb);
    setPlain(processor, "peakQ", peakQ);
    setPlain(processor, "highShelfFreq", highShelfHz);
    setPlain(processor, "highShelfGain", highShelfDb);

    juce::MidiBuffer midi;
    runBlocks(state,
              [&](juce::AudioBuffer<float>& block)
              {
                  processor.processBlock(block, midi);
                  playHead.position += blockSize;
              });
}
BENCHMARK_CAPTURE(BM_SendProcessBlock, CompressorAndEqualiserOn, true);
BENCHMARK_CAPTURE(BM_SendProcessBlock, BothOff, false);

// The framework's compressor followed by a low shelf, a peak and a high shelf on
// each channel, set as close to the Send's as the two designs allow. Either part
// can run alone, to show where the difference lies.
void BM_FrameworkChain(benchmark::State& state, bool compressorOn, bool bandsOn)
{
    const juce::dsp::ProcessSpec stereo{sampleRate, (juce::uint32) blockSize,
                                        (juce::uint32) numChannels};
    const juce::dsp::ProcessSpec mono{sampleRate, (juce::uint32) blockSize, 1};

    juce::dsp::Compressor<float> compressor;
    compressor.setThreshold(thresholdDb);
    compressor.setRatio(ratio);
    compressor.setAttack(10.0f);
    compressor.setRelease(100.0f);
    compressor.prepare(stereo);

    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    using juce::Decibels;
    const auto lowShelf = Coefficients::makeLowShelf(sampleRate, lowShelfHz, 0.71f,
                                                     Decibels::decibelsToGain(lowShelfDb));
    const auto peak =
        Coefficients::makePeakFilter(sampleRate, peakHz, peakQ, Decibels::decibelsToGain(peakDb));
    const auto highShelf = Coefficients::makeHighShelf(sampleRate, highShelfHz, 0.71f,
                                                       Decibels::decibelsToGain(highShelfDb));
    std::array<std::array<juce::dsp::IIR::Filter<float>, 3>, numChannels> bands;
    for (auto& channel : bands)
    {
        channel[0].coefficients = lowShelf;
        channel[1].coefficients = peak;
        channel[2].coefficients = highShelf;
        for (auto& band : channel)
            band.prepare(mono);
    }

    runBlocks(state,
              [&](juce::AudioBuffer<float>& buffer)
              {
                  juce::dsp::AudioBlock<float> block(buffer);
                  if (compressorOn)
                      compressor.process(juce::dsp::ProcessContextReplacing<float>(block));
                  if (bandsOn)
                      for (size_t ch = 0; ch < (size_t) numChannels; ++ch)
                      {
                          auto channel = block.getSingleChannelBlock(ch);
                          for (auto& band : bands[ch])
                              band.process(juce::dsp::ProcessContextReplacing<float>(channel));
                      }
              });
}
BENCHMARK_CAPTURE(BM_FrameworkChain, CompressorAndThreeBands, true, true);
BENCHMARK_CAPTURE(BM_FrameworkChain, CompressorOnly, true, false);
BENCHMARK_CAPTURE(BM_FrameworkChain, ThreeBandsOnly, false, true);

// What the harness itself costs per sample: restoring the input.
void BM_InputCopyOnly(benchmark::State& state)
{
    runBlocks(state, [](juce::AudioBuffer<float>&) {});
}
BENCHMARK(BM_InputCopyOnly);

} // namespace
