// A block that switches the lookahead delay against one that keeps it: a
// switch must cost the audio thread nothing it would notice. Each run is
// 1,000 blocks of 512 stereo samples at 48 kHz at a delay of 200 ms (9600
// samples), the switching runs changing the delay at every block: by one
// sample (the switch itself), and between 200 ms and 100 ms, where every
// longer delay leaves silence where audio would have been heard twice.
// Compare the medians of the repetitions.
#include "bus/LookaheadDelayLine.h"

#include <benchmark/benchmark.h>

using namespace tarnwick;

namespace
{
constexpr int blockSize = 512;
constexpr int maxDelay = 48000; // 1000 ms at 48 kHz: the room a Send prepares

void runBlocks(benchmark::State& state, int otherDelay)
{
    const int delays[2] = {9600, otherDelay};
    const bool switching = otherDelay != delays[0];
    LookaheadDelayLine line;
    line.prepare(delays[0], maxDelay);
    juce::AudioBuffer<float> block(2, blockSize);
    juce::Random random(3);
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < blockSize; ++s)
            block.setSample(c, s, random.nextFloat() - 0.5f);

    int next = 1;
    for (auto _ : state)
    {
        if (switching)
        {
            line.requestDelay(delays[next]);
            next ^= 1;
        }
        line.process(block, 2);
        benchmark::DoNotOptimize(block.getReadPointer(0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
} // namespace

static void BM_DelayBlockSteady(benchmark::State& state)
{
    runBlocks(state, 9600);
}
BENCHMARK(BM_DelayBlockSteady)->Iterations(1000)->Repetitions(100)->ReportAggregatesOnly(true);

static void BM_DelayBlockSwitchingBySample(benchmark::State& state)
{
    runBlocks(state, 9599);
}
BENCHMARK(BM_DelayBlockSwitchingBySample)
    ->Iterations(1000)
    ->Repetitions(100)
    ->ReportAggregatesOnly(true);

static void BM_DelayBlockSwitching200And100Ms(benchmark::State& state)
{
    runBlocks(state, 4800);
}
BENCHMARK(BM_DelayBlockSwitching200And100Ms)
    ->Iterations(1000)
    ->Repetitions(100)
    ->ReportAggregatesOnly(true);
