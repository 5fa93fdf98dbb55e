// A Receiver keeps the levels it takes off the bus in a history of its own,
// and must forget them as a slot's ring did: after a trigger track played a
// place, fell silent and the host jumped back, the place no longer ducks.
//
// In lockstep, every plug-in of one host process a block at a time with the
// trigger tracks first: first what a replay of a silent place sounds like
// after a first pass, a pause or a loop longer than a ring holds; then, with
// one Send per slot, the output sample for sample against a reader of the
// rings themselves, across a jump back and a loop shorter than a ring.
#include "LockstepSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tarnwick::test
{
namespace
{
// What a slot's ring holds: with one Send per slot at the Receiver's block
// size, the events of as many of its blocks.
constexpr int ringEvents = 256;
constexpr int sharedBus = 2, otherBus = 0;
constexpr int leadBlocks = 4;
constexpr float burstLevel = 0.5f;
// Far below the threshold (0.0316): a Send that plays without triggering.
constexpr float quiet = 0.002f;
// The attack ramp (10 ms * 5.84) and the smoother reach full depth within
// 1e-3 dB by then.
constexpr int fullDepthAfter = 4800;

struct Editions
{
    const char* name;
    Edition edition;
    juce::File (*send)();
    juce::File (*receiver)();
};

void PrintTo(const Editions& e, std::ostream* os)
{
    *os << e.name;
}

class ReceiverHistory : public ::testing::TestWithParam<Editions>
{
protected:
    std::unique_ptr<LockstepHost> load(int sends, int blockSize) const
    {
        const auto& e = GetParam();
        return std::make_unique<LockstepHost>(e.send(), e.receiver(), sends, blockSize);
    }
};

// Whether one pass of the output holds `gainDb` within 1e-3 dB over its
// blocks [from, to), from `fromSample` on within the first; otherwise where
// it first parts, and where the farthest.
::testing::AssertionResult holdsGain(const std::vector<float>& pass, int blockSize, int from,
                                     int to, float gainDb, int fromSample = 0)
{
    const size_t begin = (size_t) from * (size_t) blockSize + (size_t) fromSample;
    const size_t end = (size_t) to * (size_t) blockSize;
    if (end > pass.size() || begin >= end)
        return ::testing::AssertionFailure() << "nothing to check in " << pass.size() << " samples";
    auto gap = [&](size_t n)
    { return std::abs(DuckingReference::gainDb(pass[n] / duckedInput) - gainDb); };
    size_t first = end, farthest = begin;
    for (size_t n = begin; n < end; ++n)
    {
        if (!(gap(n) <= 1.0e-3f) && first == end)
            first = n;
        if (!(gap(n) <= gap(farthest)))
            farthest = n;
    }
    if (first == end)
        return ::testing::AssertionSuccess();
    auto at = [&](size_t n)
    {
        return std::to_string(DuckingReference::gainDb(pass[n] / duckedInput)) + " dB at sample " +
               std::to_string(n) + " (block " + std::to_string(n / (size_t) blockSize) +
               " of the pass)";
    };
    return ::testing::AssertionFailure()
           << "gain " << at(first) << ", " << at(farthest) << ", instead of " << gainDb << " dB";
}

enum class Pause
{
    none,
    stopped,  // the transport stands, blocks go on
    bypassed, // the Receiver's "bypass" is on, the transport plays on
};

struct Replay
{
    const char* name;
    int blockSize;
    int firstPassBlocks; // 0: until the burst's duck has ended
    Pause pause;         // of more blocks than a ring holds, after the first pass
    int laps;            // passes over the same place, each jumping back to its start
    int movedToMs;       // where the burst sounds in the later passes; -1: nowhere
    float beside;        // the level of two Sends on the burst's bus; -1: none there
};

constexpr int pastRing = ringEvents + leadBlocks;

const Replay replays[] = {
    {"the burst muted", 512, pastRing, Pause::none, 2, -1, -1.0f},
    {"the burst muted, 128-sample blocks", 128, pastRing, Pause::none, 2, -1, -1.0f},
    {"the burst moved to 2.5 s", 512, pastRing, Pause::none, 2, 2500, -1.0f},
    {"after the transport stood stopped", 512, 0, Pause::stopped, 2, -1, -1.0f},
    {"after the Receiver was bypassed", 512, 0, Pause::bypassed, 2, -1, -1.0f},
    {"beside silent Sends", 512, pastRing, Pause::none, 2, -1, 0.0f},
    {"beside quiet Sends", 512, pastRing, Pause::none, 2, -1, quiet},
    {"in a 4 s loop", 512, 375, Pause::none, 3, -1, -1.0f},
};
} // namespace

// One Send plays a burst of 100 ms in the first pass only, or at another
// place in the later ones. Every later pass comes back to the burst's place
// more than a ring's blocks after the Receiver took its levels: it must not
// duck there, and a burst where it plays now must duck in full.
TEST_P(ReceiverHistory, APlaceNoLongerPlayedNoLongerDucks)
{
    constexpr int lookaheadMs = 200, sends = 3;
    const float fullDepthDb = -quickDuck.amountDb;
    auto lockstep = load(sends, replays[0].blockSize);
    for (const auto& r : replays)
    {
        SCOPED_TRACE(r.name);
        const int b = r.blockSize;
        lockstep->setBlockSize(b);
        const int reach = reachBlocks(appliedLookahead(lookaheadMs, b), b);
        const int burstBlocks = blocksFor(4800, b);
        // The duck of a burst at `from`, with its release.
        const auto duckEnd = [&](int from)
        { return from + burstBlocks + reach + 1 + blocksFor(settleSamples, b); };
        const int moved = r.movedToMs < 0 ? -1 : blocksFor(r.movedToMs * (int) rate / 1000, b);

        Schedule run{{sharedBus}, {{0, leadBlocks, leadBlocks + burstBlocks, burstLevel}}, {}};
        for (int i = 1; i < sends; ++i)
            run.buses.push_back(r.beside < 0.0f ? otherBus : sharedBus);
        run.stretches.push_back({r.firstPassBlocks > 0 ? r.firstPassBlocks : duckEnd(leadBlocks)});
        if (r.pause != Pause::none)
            run.stretches.push_back({pastRing, run.stretches[0].rounds, r.pause == Pause::stopped,
                                     r.pause == Pause::bypassed});
        std::vector<int> passStarts{0};
        for (int lap = 1; lap < r.laps; ++lap)
        {
            passStarts.push_back(run.rounds());
            const bool last = lap == r.laps - 1;
            int rounds = r.firstPassBlocks;
            if (last)
                rounds = moved < 0 ? duckEnd(leadBlocks) : moved + burstBlocks + reach;
            if (moved >= 0)
                run.triggers.push_back(
                    {0, run.rounds() + moved, run.rounds() + moved + burstBlocks, burstLevel});
            run.stretches.push_back({rounds});
        }
        if (r.beside > 0.0f)
            for (int i = 1; i < sends; ++i)
                run.triggers.push_back({i, 0, run.rounds(), r.beside});

        const auto output = lockstep->play(run, lookaheadMs);
        for (size_t ch = 0; ch < output.size(); ++ch)
        {
            SCOPED_TRACE("channel " + std::to_string(ch));
            for (size_t p = 0; p < passStarts.size(); ++p)
            {
                SCOPED_TRACE("pass " + std::to_string(p + 1));
                const auto begin = output[ch].begin() + (std::ptrdiff_t) passStarts[p] * b;
                const auto end = p + 1 < passStarts.size()
                                     ? output[ch].begin() + (std::ptrdiff_t) passStarts[p + 1] * b
                                     : output[ch].end();
                const std::vector<float> pass(begin, end);
                const int rounds = (int) pass.size() / b;
                if (p == 0)
                    EXPECT_TRUE(holdsGain(pass, b, leadBlocks, leadBlocks + burstBlocks + reach,
                                          fullDepthDb, fullDepthAfter))
                        << "the burst does not duck in full";
                else if (moved < 0)
                    EXPECT_TRUE(holdsGain(pass, b, 0, rounds, 0.0f))
                        << "ducks where nothing plays any more";
                else
                {
                    EXPECT_TRUE(holdsGain(pass, b, 0, moved, 0.0f))
                        << "ducks where nothing plays any more";
                    EXPECT_TRUE(holdsGain(pass, b, moved, moved + burstBlocks + reach, fullDepthDb,
                                          fullDepthAfter))
                        << "the moved burst does not duck in full";
                }
            }
        }
    }
}

// One Send per slot, each at the Receiver's block size: in every block u a
// slot's ring held that Send's events of blocks u - 255 .. u, and the
// Receiver must hear just those, be the history as full as it may. Rounds
// count from the run's start; the passes all start at its first position.
struct RingRun
{
    const char* name;
    int blockSize, lookaheadMs;
    std::vector<int> passes; // rounds of each
    std::vector<Trigger> triggers;
};

const RingRun ringRuns[] = {
    // 1000 ms reach 95 blocks back. The burst's events, taken in blocks 4 ..
    // 13, come back into the window in the replay's block 3 (run block 191)
    // and leave the rings in run blocks 260 .. 269, well inside the window:
    // the duck ends with the ring's last block. The replay plays the burst's
    // place again, quietly; a burst just before the jump is left behind.
    {"a jump back after 2 s at 512 samples and 1000 ms",
     512,
     1000,
     {188, 140},
     {{0, 4, 14, burstLevel}, {0, 188, 328, quiet}, {2, 170, 178, 0.75f}, {3, 0, 328, quiet}}},
    // The second lap's window meets the first lap's burst until its events
    // leave the rings 55 blocks later; the third lap meets only the second's.
    {"a loop of 200 blocks at 512 samples and 1000 ms",
     512,
     1000,
     {200, 200, 140},
     {{0, 4, 14, burstLevel}, {1, 0, 540, quiet}, {2, 300, 306, 0.75f}}},
    // The lookahead capped at 240 blocks (640 ms): the ring cuts the stale
    // duck 86 blocks short of the window's end.
    {"a jump back after 100 blocks at 128 samples and 1000 ms",
     128,
     1000,
     {100, 300},
     {{0, 4, 42, burstLevel}, {1, 0, 400, quiet}, {3, 100, 400, quiet}}},
};

TEST_P(ReceiverHistory, OneSendPerSlotHearsWhatTheRingsHeld)
{
    const auto& e = GetParam();
    auto lockstep = load(4, ringRuns[0].blockSize);
    for (const auto& r : ringRuns)
    {
        SCOPED_TRACE(r.name);
        lockstep->setBlockSize(r.blockSize);
        Schedule run{{0, 1, 2, 3}, r.triggers, {}};
        for (const int rounds : r.passes)
            run.stretches.push_back({rounds});
        const int lookahead = appliedLookahead(r.lookaheadMs, r.blockSize);
        const auto expected = referenceOutput(run, e.edition, r.blockSize, lookahead, ringEvents);
        // A reader keeping its levels a block more or less must not pass.
        for (const int life : {ringEvents - 1, ringEvents + 1})
            ASSERT_FALSE(matches(referenceOutput(run, e.edition, r.blockSize, lookahead, life),
                                 expected, r.blockSize, 1.0e-5f))
                << "the run does not tell a life of " << life << " blocks from the ring's";

        const auto output = lockstep->play(run, r.lookaheadMs);
        for (size_t ch = 0; ch < output.size(); ++ch)
            EXPECT_TRUE(matches(output[ch], expected, r.blockSize, 1.0e-5f)) << "channel " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forgetting, ReceiverHistory,
    ::testing::Values(Editions{"vorn", Edition::vorn, &bundles::sendVorn, &bundles::receiverVorn},
                      Editions{"base", Edition::base, &bundles::sendBase, &bundles::receiverBase}),
    [](const ::testing::TestParamInfo<Editions>& info) { return std::string(info.param.name); });

} // namespace tarnwick::test
