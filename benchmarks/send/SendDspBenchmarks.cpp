#include "benchmarks/support/BenchmarkAudio.h"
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
    s.equaliser = {80.0f, 4.0f, 2500.0f, -6.0f, 1.2f, 9000.0f, 3.0f};
    return s;
}

// Each iteration restores the input first so the stages always see the same audio; the copy
// of 1024 floats is part of the measured time.
template <typename Process> void runBlocks(benchmark::State& state, Process&& process)
{
    const auto source = makeSource();
    juce::AudioBuffer<float> block(numChannels, blockSize);
    for (auto _ : state)
    {
        block.makeCopyOf(source, true);
        process(block);
        benchmark::DoNotOptimize(block.getReadPointer(0));
    }
    state.SetItemsProcessed(state.iterations() * blockSize);
}

void BM_TriggerCompressorStereo512(benchmark::State& state)
{
    TriggerCompressor compressor;
    compressor.prepare(sampleRate);
    const auto settings = activeSettings();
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

// A redesign of the three bands on its own, as after a change of every setting (unchanged
// settings keep their design).
void BM_TriggerEqualiserRedesign(benchmark::State& state)
{
    TriggerEqualiser equaliser;
    equaliser.prepare(sampleRate, numChannels);
    auto settings = activeSettings().equaliser;
    for (auto _ : state)
    {
        settings.lowShelfFreq = settings.lowShelfFreq == 80.0f ? 81.0f : 80.0f;
        settings.peakFreq = settings.peakFreq == 2500.0f ? 2501.0f : 2500.0f;
        settings.highShelfFreq = settings.highShelfFreq == 9000.0f ? 9001.0f : 9000.0f;
        equaliser.updateBands(settings);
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
