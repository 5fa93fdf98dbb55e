// The Send and the Receiver against the framework chains a user would otherwise
// use, in one run. Each benchmark alternates a block of ours and a block of the
// framework's over the same audio and times every block, so that both meet the
// same load on a shared machine; it reports both times per sample and their
// ratio (ours / framework's). Restoring the input is not timed.
#include "benchmarks/receiver/ReceiverChains.h"
#include "benchmarks/send/SendChains.h"

#include <chrono>

namespace
{
using namespace tarnwick::bench;
using Clock = std::chrono::steady_clock;

template <typename Ours, typename Theirs>
void compareChains(benchmark::State& state, Ours& ours, Theirs& theirs)
{
    if (const auto* error = ours.setUpError())
    {
        state.SkipWithError(error);
        return;
    }

    const auto source = makeSource();
    juce::AudioBuffer<float> block(numChannels, blockSize);
    const auto timeBlock = [&](auto& chain, Clock::duration& total)
    {
        block.makeCopyOf(source, true);
        const auto begin = Clock::now();
        chain.process(block);
        total += Clock::now() - begin;
        benchmark::DoNotOptimize(block.getReadPointer(0));
        benchmark::ClobberMemory();
    };

    Clock::duration oursTotal{}, theirsTotal{};
    bool oursFirst = true;
    for (auto _ : state)
    {
        // Neither chain always runs on the caches the other one left.
        if (oursFirst)
        {
            timeBlock(ours, oursTotal);
            timeBlock(theirs, theirsTotal);
        }
        else
        {
            timeBlock(theirs, theirsTotal);
            timeBlock(ours, oursTotal);
        }
        oursFirst = !oursFirst;
    }

    const double samples = (double) state.iterations() * blockSize;
    const auto nanoseconds = [](Clock::duration d)
    { return (double) std::chrono::duration_cast<std::chrono::nanoseconds>(d).count(); };
    state.counters["ours_ns_per_sample"] = nanoseconds(oursTotal) / samples;
    state.counters["framework_ns_per_sample"] = nanoseconds(theirsTotal) / samples;
    state.counters["ratio"] = nanoseconds(oursTotal) / nanoseconds(theirsTotal);
}

// The VORN Send with compressor and equaliser on against the framework's
// compressor and three IIR bands.
void BM_SendAgainstFramework(benchmark::State& state)
{
    SendVornChain send(true);
    FrameworkSendChain framework(true, true);
    compareChains(state, send, framework);
}
BENCHMARK(BM_SendAgainstFramework);

// The VORN Receiver, ramping with the carve on, against the framework's
// compressor and one IIR peak band.
void BM_ReceiverAgainstFramework(benchmark::State& state)
{
    ReceiverVornChain receiver;
    FrameworkReceiverChain framework;
    compareChains(state, receiver, framework);
}
BENCHMARK(BM_ReceiverAgainstFramework);

} // namespace

int main(int argc, char** argv)
{
    return tarnwick::bench::runBenchmarks(argc, argv);
}
