#include "bus/SharedAudioBus.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <random>
#include <unistd.h>
#include <vector>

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

namespace
{
// Sends on one bus, as a Receiver at the same block size meets them in one
// of its slots: all at one position (one host), or spread over the window
// and arriving in changing order (hosts of their own).
class SendsOnOneSlot
{
public:
    SendsOnOneSlot(SharedAudioBus& bus, int slot, int sends, int blockSize, bool spread)
        : bus(bus), slot(slot), blockSize(blockSize), order((size_t) sends)
    {
        for (int i = 0; i < sends; ++i)
        {
            order[(size_t) i] = i;
            offsets.push_back(spread ? -(std::int64_t) i * 48000 / sends : 0);
        }
        shuffle = spread;
    }

    void writeBlock(std::int64_t position)
    {
        if (shuffle)
            std::shuffle(order.begin(), order.end(), random);
        for (const int i : order)
        {
            // Loud now and then, so the window holds peaks of every size.
            const auto t = position + offsets[(size_t) i];
            const float level = ((t / blockSize + i) % 7) == 0 ? 0.5f + 0.001f * (float) i : 0.01f;
            bus.publishLevelEvent(slot, t, blockSize, level, level);
        }
    }

private:
    SharedAudioBus& bus;
    int slot, blockSize;
    std::vector<int> order;
    std::vector<std::int64_t> offsets;
    bool shuffle = false;
    std::mt19937 random{5};
};

// The longest lookahead a Receiver applies at this block size: 1000 ms, or
// 240 blocks where they are shorter.
int lookaheadAtCap(int blockSize)
{
    return std::min(48000, 240 * blockSize);
}

// One block of a prepared Receiver: it takes the Sends' new events into its
// history and reads its window. Only the read is timed.
void readBlocks(benchmark::State& state, SharedAudioBus& reader, std::vector<SendsOnOneSlot>& sends,
                int blockSize)
{
    const int lookahead = lookaheadAtCap(blockSize);
    reader.reserveHistory(lookahead, blockSize);
    reader.prepareReader(lookahead);
    const auto mask = receiverSlotsFor(0);
    std::int64_t position = 1'000'000;
    float levels[2];
    auto block = [&]
    {
        for (auto& s : sends)
            s.writeBlock(position);
        const auto begin = std::chrono::steady_clock::now();
        reader.readBusLevels(levels, 2, mask, position, blockSize);
        benchmark::DoNotOptimize(levels);
        position += blockSize;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    };
    // Until the window and the history are full.
    for (int i = 0; i < 2 * (lookahead / blockSize) + 300; ++i)
        block();
    for (auto _ : state)
        state.SetIterationTime(block());
    state.counters["level"] = levels[0];
    state.counters["historyKiB"] =
        (double) SharedAudioBus::historyBytes(lookahead, blockSize) / 1024.0;
}
} // namespace

// k Sends on one slot of the Receiver's channel, at the Receiver's block size,
// the lookahead at its cap.
static void BM_ReadHistorySendsOnOneSlot(benchmark::State& state)
{
    const int sends = (int) state.range(0), blockSize = (int) state.range(1);
    const bool spread = state.range(2) != 0;
    SharedAudioBus reader(benchSuffix("history")), writer(benchSuffix("history"));
    std::vector<SendsOnOneSlot> writers;
    writers.emplace_back(writer, 0, sends, blockSize, spread);
    readBlocks(state, reader, writers, blockSize);
    state.SetLabel(spread ? "spread" : "lockstep");
}
BENCHMARK(BM_ReadHistorySendsOnOneSlot)
    ->ArgsProduct({{1, 4, 16, 63}, {64, 512, 4096}, {0, 1}})
    ->ArgNames({"sends", "block", "spread"})
    ->UseManualTime();

// Today's worst case beside the one above it replaces: one Send on each of
// the four slots, at 512 samples and 1000 ms.
static void BM_ReadHistoryOneSendPerSlot(benchmark::State& state)
{
    SharedAudioBus reader(benchSuffix("perslot")), writer(benchSuffix("perslot"));
    std::vector<SendsOnOneSlot> writers;
    for (int slot : {0, 4, 8, 12})
        writers.emplace_back(writer, slot, 1, 512, false);
    readBlocks(state, reader, writers, 512);
}
BENCHMARK(BM_ReadHistoryOneSendPerSlot)->UseManualTime();
