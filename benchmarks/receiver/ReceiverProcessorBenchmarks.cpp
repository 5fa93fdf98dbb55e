// The VORN Receiver's whole audio block against the framework's compressor and
// a peak band, each on its own; framework_comparison_benchmarks runs them side
// by side.
#include "benchmarks/receiver/ReceiverChains.h"

namespace
{
using namespace tarnwick::bench;

void BM_ReceiverProcessBlock(benchmark::State& state)
{
    ReceiverVornChain receiver;
    if (const auto* error = receiver.setUpError())
    {
        state.SkipWithError(error);
        return;
    }
    runBlocks(state, receiver);
}
BENCHMARK(BM_ReceiverProcessBlock);

void BM_FrameworkCompressorAndPeakBand(benchmark::State& state)
{
    FrameworkReceiverChain framework;
    runBlocks(state, framework);
}
BENCHMARK(BM_FrameworkCompressorAndPeakBand);

BENCHMARK(BM_InputCopyOnly);

} // namespace

int main(int argc, char** argv)
{
    return tarnwick::bench::runBenchmarks(argc, argv);
}
