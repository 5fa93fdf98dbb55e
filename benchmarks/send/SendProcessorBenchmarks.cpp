// The whole VORN Send block against the framework's compressor and three IIR
// bands, each on its own; framework_comparison_benchmarks runs them side by side.
#include "benchmarks/send/SendChains.h"

namespace
{
using namespace tarnwick::bench;

void BM_SendProcessBlock(benchmark::State& state, bool stagesOn)
{
    SendVornChain send(stagesOn);
    if (const auto* error = send.setUpError())
    {
        state.SkipWithError(error);
        return;
    }
    runBlocks(state, send);
}
BENCHMARK_CAPTURE(BM_SendProcessBlock, CompressorAndEqualiserOn, true);
BENCHMARK_CAPTURE(BM_SendProcessBlock, BothOff, false);

// The Send block (stages off) with an adopted lookahead, keeping it or switching to
// another at every block (200 ms and 100 ms), as lookaheads adopted while
// the transport stands are: 1,000 blocks per run, compare the medians. The
// adoption itself (message thread) is outside the timing in both.
void BM_SendBlockWithLookahead(benchmark::State& state, bool switching)
{
    struct Chain
    {
        Chain(benchmark::State& s, bool switchEveryBlock) : state(s), switching(switchEveryBlock) {}

        benchmark::State& state;
        const bool switching;
        tarnwick::vorn::TarnwickSendAudioProcessor processor;
        PlayHead playHead;
        juce::MidiBuffer midi;
        int next = 0;

        void process(juce::AudioBuffer<float>& block)
        {
            static constexpr int lookaheads[2] = {200, 100};
            state.PauseTiming();
            processor.setLookaheadMs(lookaheads[next]);
            if (switching)
                next ^= 1;
            state.ResumeTiming();
            processor.processBlock(block, midi);
            playHead.position += blockSize;
        }
    } chain(state, switching);

    chain.processor.setPlayHead(&chain.playHead);
    chain.processor.setPlayConfigDetails(numChannels, numChannels, sampleRate, blockSize);
    chain.processor.prepareToPlay(sampleRate, blockSize);
    runBlocks(state, chain);
}
BENCHMARK_CAPTURE(BM_SendBlockWithLookahead, Keeping, false)
    ->Iterations(1000)
    ->Repetitions(50)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_SendBlockWithLookahead, SwitchingEveryBlock, true)
    ->Iterations(1000)
    ->Repetitions(50)
    ->ReportAggregatesOnly(true);

void BM_FrameworkChain(benchmark::State& state, bool compressorOn, bool bandsOn)
{
    FrameworkSendChain framework(compressorOn, bandsOn);
    runBlocks(state, framework);
}
BENCHMARK_CAPTURE(BM_FrameworkChain, CompressorAndThreeBands, true, true);
BENCHMARK_CAPTURE(BM_FrameworkChain, CompressorOnly, true, false);
BENCHMARK_CAPTURE(BM_FrameworkChain, ThreeBandsOnly, false, true);

BENCHMARK(BM_InputCopyOnly);

} // namespace

int main(int argc, char** argv)
{
    return tarnwick::bench::runBenchmarks(argc, argv);
}
