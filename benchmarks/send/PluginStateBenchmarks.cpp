// Loading and saving a state whose PARAM carries 50,000 attributes no module
// writes (about 500 KB): the host does both on its message thread, so each
// must stay far below what a user notices as a freeze. Each load takes
// attribute names not seen before, as a project opened once does: the
// framework's XML parser would keep every attribute name it meets in a
// process-wide pool, at a cost that grows with the square of the new names.
#include "DamagedStates.h"
#include "benchmarks/support/ProcessorBenchmarkSupport.h"
#include "send/processor/TarnwickSendAudioProcessor.h"

#include <string>

namespace
{
using tarnwick::vorn::TarnwickSendAudioProcessor;

constexpr int unknownAttributes = 50000;

// The XML of a fresh processor's saved state.
std::string cleanStateText()
{
    TarnwickSendAudioProcessor processor;
    juce::MemoryBlock saved;
    processor.getStateInformation(saved);
    return {static_cast<const char*>(saved.getData()) + 8, saved.getSize() - 9};
}

// That state with `unknownAttributes` attributes named `prefix` and a number
// added to its first PARAM, in descending order.
juce::MemoryBlock stateWithUnknownAttributes(const std::string& prefix)
{
    static const std::string clean = cleanStateText();
    auto text = clean;
    std::string extra;
    extra.reserve((size_t) unknownAttributes * (prefix.size() + 9));
    for (int i = unknownAttributes; --i >= 0;)
        extra += prefix + std::to_string(i) + "=\"\" ";
    text.insert(text.find("<PARAM ") + 7, extra);
    return tarnwick::test::tagged(text);
}

void BM_LoadStateWithUnknownAttributes(benchmark::State& state)
{
    TarnwickSendAudioProcessor processor;
    static int round = 0; // across repetitions too
    for (auto _ : state)
    {
        state.PauseTiming();
        const auto blob = stateWithUnknownAttributes("u" + std::to_string(round++) + "_");
        state.ResumeTiming();
        processor.setStateInformation(blob.getData(), (int) blob.getSize());
    }
    state.counters["bytes"] = (double) stateWithUnknownAttributes("u").getSize();
}
BENCHMARK(BM_LoadStateWithUnknownAttributes)->Unit(benchmark::kMillisecond);

void BM_SaveAfterLoadingUnknownAttributes(benchmark::State& state)
{
    TarnwickSendAudioProcessor processor;
    const auto blob = stateWithUnknownAttributes("u");
    processor.setStateInformation(blob.getData(), (int) blob.getSize());
    for (auto _ : state)
    {
        juce::MemoryBlock saved;
        processor.getStateInformation(saved);
        benchmark::DoNotOptimize(saved.getData());
    }
}
BENCHMARK(BM_SaveAfterLoadingUnknownAttributes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tarnwick::bench::runBenchmarks(argc, argv);
}
