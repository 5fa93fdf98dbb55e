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
// How the Sends on one slot of a Receiver's channel play: at their own block
// size, all at one position (one host) or at positions of their own in
// changing order (hosts of their own), forward, in a loop or backwards (a
// host scrubbing). The Receiver's play head moves as theirs does.
struct Playing
{
    int sends = 1;
    int sendBlock = 512;
    bool spread = false;   // positions spread back over the window, or over the loop
    std::int64_t loop = 0; // samples; 0 plays on
    bool backwards = false;

    static constexpr std::int64_t start = 1'000'000'000;

    // Where a play head stands after `played` samples, `offset` samples apart.
    std::int64_t positionAt(std::int64_t played, std::int64_t offset) const
    {
        if (backwards)
            return start - played + offset;
        if (loop > 0)
            return start + ((played + offset) % loop + loop) % loop;
        return start + played + offset;
    }
};

class SendsOnOneSlot
{
public:
    SendsOnOneSlot(SharedAudioBus& bus, int slot, const Playing& playing)
        : bus(bus), slot(slot), playing(playing), order((size_t) playing.sends)
    {
        const auto span = playing.loop > 0 ? playing.loop : 48000;
        for (int i = 0; i < playing.sends; ++i)
        {
            order[(size_t) i] = i;
            offsets.push_back(playing.spread ? -(std::int64_t) i * span / playing.sends : 0);
        }
    }

    // Every block the Sends play before the Receiver's block that ends
    // `until` samples into the run.
    void writeUntil(std::int64_t until)
    {
        while (played < until)
        {
            if (playing.spread)
                std::shuffle(order.begin(), order.end(), random);
            for (const int i : order)
            {
                // Loud now and then, so the window holds peaks of every size.
                const auto t = playing.positionAt(played, offsets[(size_t) i]);
                const float level =
                    ((t / playing.sendBlock + i) % 7) == 0 ? 0.5f + 0.001f * (float) i : 0.01f;
                bus.publishLevelEvent(slot, t, playing.sendBlock, level, level);
            }
            played += playing.sendBlock;
        }
    }

private:
    SharedAudioBus& bus;
    int slot;
    Playing playing;
    std::vector<int> order;
    std::vector<std::int64_t> offsets;
    std::int64_t played = 0;
    std::mt19937 random{5};
};

// The longest lookahead a Receiver applies at this block size: 1000 ms, or
// 240 blocks where they are shorter.
int lookaheadAtCap(int blockSize)
{
    return std::min(48000, 240 * blockSize);
}

// One block of a prepared Receiver at its lookahead's cap, after the Sends'
// blocks up to its end: what is timed is all the Receiver does with the bus,
// taking the new events into its history, forgetting the old and reading the
// window. Reported beside 1 % of the block's duration at 48 kHz.
void readBlocks(benchmark::State& state, SharedAudioBus& reader, std::vector<SendsOnOneSlot>& sends,
                const Playing& playing, int blockSize)
{
    const int lookahead = lookaheadAtCap(blockSize);
    reader.reserveHistory(lookahead, blockSize);
    reader.prepareReader(lookahead);
    const auto mask = receiverSlotsFor(0);
    std::int64_t played = 0;
    float levels[2];
    auto block = [&]
    {
        for (auto& s : sends)
            s.writeUntil(played + blockSize);
        const auto position = playing.positionAt(played, 0);
        const auto begin = std::chrono::steady_clock::now();
        reader.readBusLevels(levels, 2, mask, position, blockSize);
        benchmark::DoNotOptimize(levels);
        played += blockSize;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    };
    // Until the window and the history are full, and forgetting has begun.
    for (int i = 0; i < 2 * (lookahead / blockSize) + 300; ++i)
        block();
    for (auto _ : state)
        state.SetIterationTime(block());
    state.counters["level"] = levels[0];
    state.counters["historyKiB"] =
        (double) SharedAudioBus::historyBytes(lookahead, blockSize) / 1024.0;
    state.counters["budgetUs"] = blockSize / 48000.0 * 1.0e6 / 100.0;
}

void readOneSlot(benchmark::State& state, const char* tag, const Playing& playing,
                 int receiverBlock)
{
    SharedAudioBus reader(benchSuffix(tag)), writer(benchSuffix(tag));
    std::vector<SendsOnOneSlot> writers;
    writers.emplace_back(writer, 0, playing);
    readBlocks(state, reader, writers, playing, receiverBlock);
}
} // namespace

// k Sends on one slot of the Receiver's channel, at the Receiver's block size,
// the lookahead at its cap.
static void BM_ReadHistorySendsOnOneSlot(benchmark::State& state)
{
    const int sends = (int) state.range(0), blockSize = (int) state.range(1);
    const bool spread = state.range(2) != 0;
    readOneSlot(state, "history", Playing{sends, blockSize, spread}, blockSize);
    state.SetLabel(spread ? "spread" : "lockstep");
}
BENCHMARK(BM_ReadHistorySendsOnOneSlot)
    ->ArgsProduct({{1, 4, 16, 63}, {64, 512, 4096}, {0, 1}})
    ->ArgNames({"sends", "block", "spread"})
    ->UseManualTime();

// 63 Sends at positions of their own over a loop of half a second, at the
// Receiver's block size: each lap starts a new lane per Send while the last
// lap's are forgotten.
static void BM_ReadHistoryLoopOfSpreadSends(benchmark::State& state)
{
    const int blockSize = (int) state.range(0);
    readOneSlot(state, "loop", Playing{63, blockSize, true, 24000}, blockSize);
}
BENCHMARK(BM_ReadHistoryLoopOfSpreadSends)->Arg(64)->Arg(512)->ArgName("block")->UseManualTime();

// 63 Sends at 64 samples beside a Receiver at 4096: over four thousand new
// events per block.
static void BM_ReadHistorySmallSendBlocks(benchmark::State& state)
{
    readOneSlot(state, "small", Playing{63, 64}, 4096);
}
BENCHMARK(BM_ReadHistorySmallSendBlocks)->UseManualTime();

// One Send at 64 samples whose position runs backwards, beside a Receiver at
// 4096: every event opens a lane and the one written longest ago gives way.
static void BM_ReadHistoryScrubbingBackwards(benchmark::State& state)
{
    Playing playing{1, 64};
    playing.backwards = true;
    readOneSlot(state, "scrub", playing, 4096);
}
BENCHMARK(BM_ReadHistoryScrubbingBackwards)->UseManualTime();

// Today's worst case beside the one above it replaces: one Send on each of
// the four slots, at 512 samples and 1000 ms.
static void BM_ReadHistoryOneSendPerSlot(benchmark::State& state)
{
    SharedAudioBus reader(benchSuffix("perslot")), writer(benchSuffix("perslot"));
    const Playing playing{1, 512};
    std::vector<SendsOnOneSlot> writers;
    for (int slot : {0, 4, 8, 12})
        writers.emplace_back(writer, slot, playing);
    readBlocks(state, reader, writers, playing, 512);
}
BENCHMARK(BM_ReadHistoryOneSendPerSlot)->UseManualTime();
