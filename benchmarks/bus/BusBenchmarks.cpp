#include "bus/SharedAudioBus.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

using namespace tarnwick;

namespace
{
juce::String benchSuffix(const char* tag)
{
    return juce::String("bench_") + tag + "_" + juce::String(::getpid());
}
} // namespace

static void BM_PublishLevelEvent(benchmark::State& state)
{
    SharedAudioBus bus(benchSuffix("publish"));
    std::int64_t t = 0;
    for (auto _ : state)
    {
        // A Send writes the same event into the four slots of its bus.
        for (int slot = 4; slot < 8; ++slot)
            bus.publishLevelEvent(slot, t, 512, 0.5f, 0.25f);
        t += 512;
    }
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_PublishLevelEvent);

// Worst case of a Receiver's block: four slots each holding 256 complete
// events, all inside the window, so every record is read twice.
static void BM_ReadBusLevelsFourFullSlots(benchmark::State& state)
{
    // The reader attaches first: events written after its cursors were armed
    // are all readable.
    SharedAudioBus reader(benchSuffix("read")), writer(benchSuffix("read"));
    const std::int64_t position = 1'000'000;
    for (int n = 0; n < eventsPerSlot; ++n)
        for (int slot : {0, 4, 8, 12})
            writer.publishLevelEvent(slot, position - n, 512, 0.001f * (float) n, 0.5f);

    const auto mask = receiverSlotsFor(0);
    float levels[2];
    for (auto _ : state)
    {
        reader.readBusLevels(levels, 2, mask, position, 512);
        benchmark::DoNotOptimize(levels);
    }
    state.counters["level"] = levels[0];
}
BENCHMARK(BM_ReadBusLevelsFourFullSlots);
