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
