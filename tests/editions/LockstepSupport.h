#pragma once

// Sends and a Receiver in one host process, run a block at a time with the
// trigger tracks first ("runall"): in each round the Receiver reads after
// every Send has published that round's event, so a test knows which events
// it could read in each of its blocks and can tell its output sample by
// sample.
#include "DuckingRun.h"
#include "EditionSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace tarnwick::test
{

inline constexpr double rate = 48000.0;
inline constexpr int receiveChoice = 1;

// Short ramps, so a run lasts little beyond its lookahead; only whether a
// level crosses the threshold (0.0316) matters to the envelope.
inline constexpr DuckingSetup quickDuck{-30.0f, 10.0f, 50.0f, 18.0f};
inline constexpr float duckedInput = 0.25f;
// The release ramp (50 ms / 1.618 * 6, 185 ms) and the 5 ms smoother are
// done within this after the last level leaves the window.
inline constexpr int settleSamples = 14400;

std::string quoted(const juce::File& file);
std::string number(double value);
int blocksFor(int samples, int blockSize);
std::int64_t tolerance(int blockSize);

/** What a Receiver delays by at 48 kHz: the choice, or whole milliseconds of
    its cap of 240 blocks. */
int appliedLookahead(int ms, int blockSize);

/** The oldest of its own blocks a reader's window still takes, counted back
    from the block it reads in. */
int reachBlocks(int lookahead, int blockSize);

/** Whether every sample is within maxError of the expected one (0: equal);
    otherwise where they part, as gains of duckedInput. */
::testing::AssertionResult matches(const std::vector<float>& actual,
                                   const std::vector<float>& expected, int blockSize,
                                   float maxError);

/** One Send's input: a constant level over rounds [from, to) of a run,
    silence otherwise. */
struct Trigger
{
    int send, from, to;
    float level;
};

/** Rounds over which every play head moves on from `start` (in blocks from
    the run's start), a block per round, or stands there while the transport
    is stopped. With `bypassed`, the host sets the Receiver's "bypass" before
    the stretch's first round and clears it before the next stretch's. */
struct Stretch
{
    int rounds;
    int start = 0;
    bool stopped = false, bypassed = false;
};

/** A lockstep run: the bus of each Send, their inputs, and where the play
    heads go. */
struct Schedule
{
    std::vector<int> buses;
    std::vector<Trigger> triggers;
    std::vector<Stretch> stretches;

    int rounds() const;
    /** Of each round, in samples from the run's start. */
    std::vector<std::int64_t> positions(int blockSize) const;
    /** Each Send's input level in each round: the largest trigger there. */
    std::vector<std::vector<float>> levels() const;
};

/** A life that no run reaches: every event published is kept. */
inline constexpr int keptForever = std::numeric_limits<int>::max();

/** What the Receiver's output should be: in each round, the largest peak of
    the events whose position lies within its window, of those the Sends
    published in that round (they run first) or in the `life` - 1 rounds
    before, through the envelope of its edition. No stretch may be bypassed. */
std::vector<float> referenceOutput(const Schedule& run, Edition edition, int blockSize,
                                   int lookahead, int life);

/**
    Sends, then a Receiver on receiveChoice with quickDuck and a constant
    input, loaded into a host process of their own (the Receiver last, so
    every block it reads comes after the Sends'), all prepared at one block
    size.
*/
class LockstepHost
{
public:
    LockstepHost(const juce::File& sendBundle, const juce::File& receiverBundle, int sends,
                 int blockSize);
    ~LockstepHost();

    /** Prepares every plug-in for another block size. */
    void setBlockSize(int newBlockSize);
    int getBlockSize() const { return blockSize; }

    /** Plays a run from a fresh Receiver, at a fresh place on the timeline,
        and returns its output channels. */
    std::vector<std::vector<float>> play(const Schedule& run, int lookaheadMs);

    static std::string sendName(int i);

private:
    std::string prepare() const;

    HostProcess host;
    const int sends;
    int blockSize;
    const juce::File folder;
};

} // namespace tarnwick::test
