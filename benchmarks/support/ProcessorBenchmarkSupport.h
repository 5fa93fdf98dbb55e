#pragma once

// What the processor benchmarks share besides the audio: a host's play head, the per-sample
// report and a main that starts the framework.
#include "benchmarks/support/BenchmarkAudio.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

namespace tarnwick::bench
{

// A host's play head: a playing position in samples that the caller moves.
struct PlayHead final : juce::AudioPlayHead
{
    juce::int64 position = 0;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(true);
        info.setTimeInSamples(position);
        return info;
    }
};

// Sets a parameter in its own units, as a host's automation would.
inline void setPlain(juce::AudioProcessorValueTreeState& parameters, const char* id, float value)
{
    auto* parameter = parameters.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

inline void reportPerSample(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * blockSize);
    // Seconds per sample, shown with an SI prefix (n = nanoseconds).
    state.counters["per_sample"] = benchmark::Counter(
        blockSize, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Every iteration restores the input first, so a chain always sees the same audio; the copy is
// part of every measurement (see BM_InputCopyOnly).
template <typename Chain> void runBlocks(benchmark::State& state, Chain& chain)
{
    const auto source = makeSource();
    juce::AudioBuffer<float> block(numChannels, blockSize);
    for (auto _ : state)
    {
        block.makeCopyOf(source, true);
        chain.process(block);
        benchmark::DoNotOptimize(block.getReadPointer(0));
        benchmark::ClobberMemory();
    }
    reportPerSample(state);
}

// What the harness itself costs per sample: restoring the input.
inline void BM_InputCopyOnly(benchmark::State& state)
{
    struct Nothing
    {
        void process(juce::AudioBuffer<float>&) {}
    } nothing;
    runBlocks(state, nothing);
}

// Processors need the framework's message manager (parameters, timers).
inline int runBenchmarks(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace tarnwick::bench
