#pragma once

// What the benchmarks of the audio code share: a stereo block of noise at
// 48 kHz, restored before every iteration so that each chain always sees the
// same audio, and the time per sample reported beside the time per block.
#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <type_traits>

namespace tarnwick::bench
{

inline constexpr double sampleRate = 48000.0;
inline constexpr int numChannels = 2;
inline constexpr int blockSize = 512;

/** Half-scale noise, the same on every run. */
inline juce::AudioBuffer<float> makeSource()
{
    juce::AudioBuffer<float> source(numChannels, blockSize);
    juce::Random random(42);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < blockSize; ++i)
            source.setSample(ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
    return source;
}

inline void reportPerSample(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * blockSize);
    // Seconds per sample, shown with an SI prefix (n = nanoseconds).
    state.counters["per_sample"] = benchmark::Counter(
        blockSize, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/** Times process(block), or process(block, blockIndex), on the source block.
    Every iteration restores the input first; the copy of 1024 floats is part
    of every measurement alike. */
template <typename Process> void runBlocks(benchmark::State& state, Process&& process)
{
    const auto source = makeSource();
    juce::AudioBuffer<float> block(numChannels, blockSize);
    long long blockIndex = 0;
    for (auto _ : state)
    {
        block.makeCopyOf(source, true);
        if constexpr (std::is_invocable_v<Process&, juce::AudioBuffer<float>&, long long>)
            process(block, blockIndex++);
        else
            process(block);
        benchmark::DoNotOptimize(block.getReadPointer(0));
        benchmark::ClobberMemory();
    }
    reportPerSample(state);
}

/** A host's play head: a playing position in samples, set before each block. */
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

/** Sets a processor's parameter to a value in its own units. */
template <typename Processor> void setPlain(Processor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

} // namespace tarnwick::bench
