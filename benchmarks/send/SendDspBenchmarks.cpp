/*
 * Times the Send's DSP stages on the shared stereo noise block: the trigger compressor alone, the
 * trigger equaliser alone, the equaliser's band redesign with no audio, and applySendDsp running
 * both. The three block benchmarks go through runBlocks, which restores the input before every
 * iteration.
 */
#include "benchmarks/support/BenchmarkSupport.h"
#include "send/dsp/SendDsp.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace tarnwick;
using namespace tarnwick::bench;

SendDspSettings activeSettings()
{
    SendDspSettings s;
    s.compEnabled = s.eqEnabled = true;
    s.compressor = {60.0f, 3.0f, false};
    // These are the same seven band values as sendSettings in SendChains.h, so these figures line
    // up with the processor benchmarks.
    s.equaliser = {80.0f, 4.0f, 2500.0f, -6.0f, 1.2f, 9000.0f, 3.0f};
    return s;
}

void BM_TriggerCompressorStereo512(benchmark::State& state)
{
    TriggerCompressor compressor;
    compressor.prepare(sampleRate);
    const auto settings = activeSettings();
    // The lambda takes only the block, so runBlocks calls it without a block index.
    runBlocks(state, [&](auto& block) { compressor.process(block, settings.compressor); });
}
BENCHMARK(BM_TriggerCompressorStereo512);

void BM_TriggerEqualiserStereo512(benchmark::State& state)
{
    TriggerEqualiser equaliser;
    equaliser.prepare(sampleRate, numChannels);
    const auto settings = activeSettings();
    runBlocks(state, [&](auto& block) { equaliser.process(block, settings.equaliser); });
}
BENCHMARK(BM_TriggerEqualiserStereo512);

// The per-block redesign of the three bands on its own.
void BM_TriggerEqualiserRedesign(benchmark::State& state)
{
    TriggerEqualiser equaliser;
    equaliser.prepare(sampleRate, numChannels);
    const auto settings = activeSettings();
    for (auto _ : state)
    {
        equaliser.updateBands(settings.equaliser);
        // Makes the new coefficients count as written to memory, so the redesign cannot be dropped
        // as unused.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TriggerEqualiserRedesign);

void BM_ApplySendDspBothStereo512(benchmark::State& state)
{
    TriggerCompressor compressor;
    TriggerEqualiser equaliser;
    compressor.prepare(sampleRate);
    equaliser.prepare(sampleRate, numChannels);
    const auto settings = activeSettings();
    runBlocks(state, [&](auto& block) { applySendDsp(block, compressor, equaliser, settings); });
}
BENCHMARK(BM_ApplySendDspBothStereo512);

} // namespace
