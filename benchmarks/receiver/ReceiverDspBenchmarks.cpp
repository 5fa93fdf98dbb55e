#include "benchmarks/support/BenchmarkSupport.h"
#include "receiver/dsp/BaseDuckingEngine.h"
#include "receiver/dsp/VornDuckingEngine.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

namespace
{

using namespace tarnwick;
using namespace tarnwick::bench;

const DuckingSettings duckingSettings{-35.0f, 70.0f, 400.0f, 15.0f};
const CarveSettings carveSettings{true, 2000.0f, 12.0f, 0.7f};

// The side-chain level flips every block, so a ramp is always running (the costly case: one
// cosine per sample and new carve coefficients every 32 samples).
float flippingLevel(long long blockIndex)
{
    return (blockIndex & 1) == 0 ? 1.0f : 0.0f;
}

void BM_VornEngineRampingCarveOn(benchmark::State& state)
{
    vorn::DuckingEngine engine;
    engine.prepare(sampleRate, blockSize);
    engine.updateDuckingParameters(duckingSettings, carveSettings);
    engine.reset();
    runBlocks(state, [&](auto& block, long long index)
              { engine.process(flippingLevel(index), block, blockSize); });
}
BENCHMARK(BM_VornEngineRampingCarveOn);

// Held ducked: no ramp and no coefficient updates, only smoother, carve and gain.
void BM_VornEngineSteadyCarveOn(benchmark::State& state)
{
    vorn::DuckingEngine engine;
    engine.prepare(sampleRate, blockSize);
    engine.updateDuckingParameters(duckingSettings, carveSettings);
    engine.reset();
    runBlocks(state, [&](auto& block, long long) { engine.process(1.0f, block, blockSize); });
}
BENCHMARK(BM_VornEngineSteadyCarveOn);

void BM_BaseEngineRamping(benchmark::State& state)
{
    base::DuckingEngine engine;
    engine.prepare(sampleRate, blockSize);
    engine.updateDuckingParameters(duckingSettings);
    engine.reset();
    runBlocks(state, [&](auto& block, long long index)
              { engine.process(flippingLevel(index), block, blockSize); });
}
BENCHMARK(BM_BaseEngineRamping);

// The yardstick: the framework's compressor over the block (signal above its threshold, so
// it computes a gain per sample and channel), then one peak band per channel.
void BM_FrameworkCompressorAndPeakBand(benchmark::State& state)
{
    const juce::dsp::ProcessSpec spec{sampleRate, static_cast<juce::uint32>(blockSize),
                                      static_cast<juce::uint32>(numChannels)};
    juce::dsp::Compressor<float> compressor;
    compressor.setThreshold(-20.0f);
    compressor.setRatio(4.0f);
    compressor.setAttack(5.0f);
    compressor.setRelease(100.0f);
    compressor.prepare(spec);

    auto coefficients = juce::dsp::IIR::Coefficients<float>::makePeakFilter(
        sampleRate, 2000.0f, 0.7f, juce::Decibels::decibelsToGain(-6.0f));
    juce::dsp::IIR::Filter<float> filters[numChannels];
    for (auto& filter : filters)
    {
        filter.coefficients = coefficients;
        filter.prepare(spec);
    }

    runBlocks(state,
              [&](auto& buffer, long long)
              {
                  juce::dsp::AudioBlock<float> block(buffer);
                  compressor.process(juce::dsp::ProcessContextReplacing<float>(block));
                  for (int ch = 0; ch < numChannels; ++ch)
                  {
                      auto channel = block.getSingleChannelBlock(static_cast<size_t>(ch));
                      filters[ch].process(juce::dsp::ProcessContextReplacing<float>(channel));
                  }
              });
}
BENCHMARK(BM_FrameworkCompressorAndPeakBand);

} // namespace
