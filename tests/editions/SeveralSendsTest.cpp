// Several Sends on one bus write into the same four slots, one event per block
// each, so the more Sends there are, the fewer of each one's blocks a slot's
// ring still holds. A Receiver must hear every level inside its window however
// far back its lookahead reaches: k Sends on one bus duck it as one Send does.
//
// First in lockstep, every plug-in of one host process a block at a time with
// the trigger tracks first: one Send triggering among silent ones must give
// the one-Send output sample for sample, and Sends all playing must give what
// a reader that keeps every published event gives. Then Sends in host
// processes of their own, at different block sizes, in real time beside a
// Receiver with a long lookahead.
#include "DuckingRun.h"
#include "EditionSupport.h"
#include "tools/testhost/OutputWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <ostream>
#include <stdexcept>

namespace tarnwick::test
{
namespace
{
constexpr double rate = 48000.0;
constexpr int sharedBus = 2, otherBus = 0, receiveChoice = 1;

// Short ramps, so a run lasts little beyond its lookahead; only whether a
// level crosses the threshold (0.0316) matters to the envelope.
constexpr DuckingSetup quickDuck{-30.0f, 10.0f, 50.0f, 18.0f};
constexpr float duckedInput = 0.25f;
// The release ramp (50 ms / 1.618 * 6, 185 ms) and the 5 ms smoother are
// done within this after the last level leaves the window.
constexpr int settleSamples = 14400;

std::string quoted(const juce::File& file)
{
    return "\"" + file.getFullPathName().toStdString() + "\"";
}

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

int blocksFor(int samples, int blockSize)
{
    return (samples + blockSize - 1) / blockSize;
}

std::int64_t tolerance(int blockSize)
{
    return (std::int64_t) blockSize * 3 / 2;
}

// What a Receiver delays by at 48 kHz: the choice, or whole milliseconds of
// its cap of 240 blocks.
int appliedLookahead(int ms, int blockSize)
{
    const int capMs = 240 * blockSize * 1000 / (int) rate;
    return std::min(ms, capMs) * (int) rate / 1000;
}

// The oldest of its own blocks a reader's window still takes, counted back
// from the block it reads in.
int reachBlocks(int lookahead, int blockSize)
{
    return (int) ((lookahead + tolerance(blockSize)) / blockSize);
}

// Whether every sample is within maxError of the expected one (0: equal);
// otherwise where they part, as gains.
::testing::AssertionResult matches(const std::vector<float>& actual,
                                   const std::vector<float>& expected, int blockSize,
                                   float maxError)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure()
               << actual.size() << " samples instead of " << expected.size();
    size_t first = 0, largest = 0, count = 0;
    for (size_t n = 0; n < actual.size(); ++n)
        if (!(std::abs(actual[n] - expected[n]) <= maxError))
        {
            if (count++ == 0)
                first = n;
            if (!(std::abs(actual[n] - expected[n]) <=
                  std::abs(actual[largest] - expected[largest])))
                largest = n;
        }
    if (count == 0)
        return ::testing::AssertionSuccess();
    auto at = [&](size_t n)
    {
        return "sample " + std::to_string(n) + " (block " + std::to_string(n / (size_t) blockSize) +
               "): gain " + std::to_string(DuckingReference::gainDb(actual[n] / duckedInput)) +
               " dB instead of " +
               std::to_string(DuckingReference::gainDb(expected[n] / duckedInput)) + " dB";
    };
    return ::testing::AssertionFailure()
           << count << " samples differ, from " << at(first) << "; the most at " << at(largest);
}

// One Send's input: a constant level over blocks [from, to) of a run, silence
// otherwise.
struct Trigger
{
    int send, from, to;
    float level;
};

struct Schedule
{
    int sends; // on the shared bus; the others are silent on another bus
    std::vector<Trigger> triggers;
    int blocks;
};

// What the Receiver's output should be when it keeps every event the Sends
// published: in each block, the largest peak of the events whose position lies
// within its window and that were published by then (the Sends run first, so
// up to its own block), through the envelope of its edition.
std::vector<float> referenceOutput(const Schedule& run, Edition edition, int blockSize,
                                   int lookahead)
{
    std::vector<float> peaks((size_t) run.blocks, 0.0f);
    for (const auto& t : run.triggers)
        for (int m = t.from; m < t.to; ++m)
            peaks[(size_t) m] = std::max(peaks[(size_t) m], t.level);

    DuckingReference reference(edition, rate, quickDuck);
    std::vector<float> output;
    for (int j = 0; j < run.blocks; ++j)
    {
        const std::int64_t position = (std::int64_t) j * blockSize;
        float level = 0.0f;
        for (int m = 0; m <= j; ++m)
        {
            const std::int64_t at = (std::int64_t) m * blockSize;
            if (at >= position - lookahead - tolerance(blockSize) &&
                at <= position + tolerance(blockSize))
                level = std::max(level, peaks[(size_t) m]);
        }
        for (const float gain : reference.block(level, blockSize))
            output.push_back(duckedInput * gain);
    }
    return output;
}

struct Lockstep
{
    const char* name;
    Edition edition;
    juce::File (*send)();
    juce::File (*receiver)();
    int blockSize;
};

void PrintTo(const Lockstep& c, std::ostream* os)
{
    *os << c.name;
}

class SeveralSendsInLockstep : public ::testing::TestWithParam<Lockstep>
{
protected:
    static constexpr int maxSends = 16;

    void SetUp() override
    {
        ASSERT_TRUE(folder.createDirectory());
        const auto& c = GetParam();
        std::string script;
        for (int i = 0; i < maxSends; ++i)
            script += "load " + quoted(c.send()) + " as " + sendName(i) + "\n" + prepare();
        // Loaded last, so every block it reads comes after the Sends' block.
        script += "load " + quoted(c.receiver()) + " as receiver\n" +
                  configureReceiverScript(receiveChoice, quickDuck) + prepare() + "signal dc " +
                  number(duckedInput) + "\n";
        host.run(script);
    }

    void TearDown() override { folder.deleteRecursively(); }

    static std::string sendName(int i) { return "send" + std::to_string(i); }

    std::string prepare() const
    {
        return "prepare " + number(rate) + " " + std::to_string(GetParam().blockSize) + " 2\n";
    }

    // Plays a run from a fresh Receiver and returns its output channels.
    std::vector<std::vector<float>> play(const Schedule& run, int lookaheadMs)
    {
        const int blockSize = GetParam().blockSize;
        const int lookahead = appliedLookahead(lookaheadMs, blockSize);

        // Once audio has run, a choice reaches the Receiver with its next
        // block. A prepare then puts envelope and delay at rest and forgets
        // what the bus held, and the Receiver alone fills its delay with its
        // input, so that the output shows the gain from the first sample on.
        const auto printed =
            host.run("use receiver\nsetplain lookahead \"" + std::to_string(lookaheadMs) +
                     " ms\"\nplayhead samples " + std::to_string(freshTimeline()) + "\nrun 1\n" +
                     prepare() + "waitlatency " + std::to_string(lookahead) + " 3000\nrun " +
                     std::to_string(lookahead / blockSize + 2));
        if (printed.find("latency=" + std::to_string(lookahead) + "\n") == std::string::npos)
            throw std::runtime_error("the Receiver applies another lookahead:\n" + printed);

        const auto start = std::to_string(freshTimeline());
        const auto output = folder.getNonexistentChildFile("receiver", ".raw", false);
        std::string script = "playhead samples " + start + "\noutput raw " + quoted(output) + "\n";
        for (int i = 0; i < maxSends; ++i)
            script += "use " + sendName(i) + "\nset bus " +
                      number((i < run.sends ? sharedBus : otherBus) / 3.0) + "\nplayhead samples " +
                      start + "\nsignal silence\n";

        struct Change
        {
            int block, send;
            float level;
        };
        std::vector<Change> changes;
        for (const auto& t : run.triggers)
        {
            changes.push_back({t.from, t.send, t.level});
            changes.push_back({t.to, t.send, 0.0f});
        }
        std::stable_sort(changes.begin(), changes.end(),
                         [](const Change& a, const Change& b) { return a.block < b.block; });
        int at = 0;
        for (const auto& change : changes)
        {
            if (change.block > at)
                script += "runall " + std::to_string(change.block - at) + "\n";
            at = std::max(at, change.block);
            script += "use " + sendName(change.send) + "\n" +
                      (change.level > 0.0f ? "signal dc " + number(change.level)
                                           : std::string("signal silence")) +
                      "\n";
        }
        if (run.blocks > at)
            script += "runall " + std::to_string(run.blocks - at) + "\n";
        host.run(script + "use receiver\noutput none");

        auto channels = readRaw(output, 2);
        output.deleteFile();
        return channels;
    }

    HostProcess host;
    const juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                  .getNonexistentChildFile("tarnwick-several-sends", "", false);
};

constexpr int sendCounts[] = {1, 2, 3, 4, 16};
constexpr int lookaheadChoices[] = {1000, 200};
constexpr int leadBlocks = 4;

std::string caseName(int sends, int lookaheadMs)
{
    return std::to_string(sends) + " Sends, " + std::to_string(lookaheadMs) + " ms";
}
} // namespace

// The old events of the triggering Send are as far back among the others'
// as the Sends are many: the duck must last its whole window all the same.
TEST_P(SeveralSendsInLockstep, OneTriggeringAmongSilentSendsDucksAsItDoesAlone)
{
    const auto& c = GetParam();
    for (const int ms : lookaheadChoices)
    {
        const int lookahead = appliedLookahead(ms, c.blockSize);
        const int triggerBlocks = blocksFor(4800, c.blockSize);
        const int blocks = leadBlocks + triggerBlocks + reachBlocks(lookahead, c.blockSize) + 1 +
                           blocksFor(settleSamples, c.blockSize);
        std::vector<std::vector<float>> alone;
        for (const int sends : sendCounts)
        {
            SCOPED_TRACE(caseName(sends, ms));
            const Schedule run{sends, {{0, leadBlocks, leadBlocks + triggerBlocks, 0.5f}}, blocks};
            const auto output = play(run, ms);
            if (sends == 1)
            {
                const auto expected = referenceOutput(run, c.edition, c.blockSize, lookahead);
                for (const auto& channel : output)
                    ASSERT_TRUE(matches(channel, expected, c.blockSize, 1.0e-5f));
                alone = output;
                continue;
            }
            for (size_t ch = 0; ch < output.size(); ++ch)
                EXPECT_TRUE(matches(output[ch], alone.at(ch), c.blockSize, 0.0f))
                    << "channel " << ch << ", against one Send alone";
        }
    }
}

// Every Send plays a level of its own, some overlapping, some below the
// threshold, the last one alone after the duck has begun to release.
TEST_P(SeveralSendsInLockstep, AllPlayingDuckByTheLargestLevelOfTheWholeWindow)
{
    const auto& c = GetParam();
    constexpr float levels[] = {0.5f, 0.75f, 0.015625f, 0.375f};
    for (const int ms : lookaheadChoices)
    {
        const int lookahead = appliedLookahead(ms, c.blockSize);
        const int reach = reachBlocks(lookahead, c.blockSize);
        const int step = blocksFor(1200, c.blockSize);
        for (const int sends : sendCounts)
        {
            SCOPED_TRACE(caseName(sends, ms));
            Schedule run{sends, {}, 0};
            int end = 0;
            for (int i = 0; i < sends; ++i)
            {
                int from = leadBlocks + 2 * i * step;
                if (i > 0 && i == sends - 1)
                    from = end + reach + blocksFor(4800, c.blockSize);
                const int to = from + (i % 2 == 0 ? 3 : 1) * step;
                run.triggers.push_back({i, from, to, levels[i % 4]});
                end = std::max(end, to);
            }
            run.blocks = end + reach + 1 + blocksFor(settleSamples, c.blockSize);

            const auto output = play(run, ms);
            const auto expected = referenceOutput(run, c.edition, c.blockSize, lookahead);
            for (size_t ch = 0; ch < output.size(); ++ch)
                EXPECT_TRUE(matches(output[ch], expected, c.blockSize, 1.0e-5f))
                    << "channel " << ch;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Editions, SeveralSendsInLockstep,
    ::testing::Values(
        Lockstep{"vorn64", Edition::vorn, &bundles::sendVorn, &bundles::receiverVorn, 64},
        Lockstep{"vorn128", Edition::vorn, &bundles::sendVorn, &bundles::receiverVorn, 128},
        Lockstep{"vorn512", Edition::vorn, &bundles::sendVorn, &bundles::receiverVorn, 512},
        Lockstep{"base64", Edition::base, &bundles::sendBase, &bundles::receiverBase, 64},
        Lockstep{"base128", Edition::base, &bundles::sendBase, &bundles::receiverBase, 128},
        Lockstep{"base512", Edition::base, &bundles::sendBase, &bundles::receiverBase, 512}),
    [](const ::testing::TestParamInfo<Lockstep>& info) { return std::string(info.param.name); });

// Four Sends on one bus, each in a host process of its own at its own block
// size, one of them at 64 samples, and the Receiver in another at 1024 with a
// lookahead of a second, all started at one timeline position. A host that
// compensates latency sounds the trigger a lookahead late: the Receiver's
// output must stay fully ducked until then, and come back afterwards.
TEST(SeveralSendsInRealTime, TheDuckLastsUntilTheDelayedTriggerEnds)
{
    struct SendHost
    {
        juce::File (*bundle)();
        int blockSize;
        bool triggers;
    };
    constexpr SendHost sends[] = {
        {&bundles::sendVorn, 64, false},
        {&bundles::sendBase, 512, true},
        {&bundles::sendVorn, 128, false},
        {&bundles::sendBase, 1024, false},
    };
    constexpr int receiverBlock = 1024, lookahead = 48000, runMs = 4000;
    // A lead long enough for every process to start before the trigger.
    constexpr int triggerStart = 72000, triggerEnd = 96000;
    constexpr float triggerLevel = 0.5f;

    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getNonexistentChildFile("tarnwick-realtime-sends", "", false);
    ASSERT_TRUE(folder.createDirectory());
    const juce::ScopeGuard removeFolder{[&] { folder.deleteRecursively(); }};
    const auto trigger = folder.getChildFile("trigger.wav");
    {
        OutputWriter writer(trigger, OutputWriter::Format::wav, rate, 2);
        juce::AudioBuffer<float> samples(2, triggerEnd);
        samples.clear();
        for (int ch = 0; ch < 2; ++ch)
            for (int n = triggerStart; n < triggerEnd; ++n)
                samples.setSample(ch, n, triggerLevel);
        writer.write(samples);
    }
    const auto output = folder.getChildFile("receiver.raw");
    const auto start = std::to_string(freshTimeline());

    HostProcess receiverHost;
    const auto printed = receiverHost.run(
        "load " + quoted(bundles::receiverVorn()) + " as receiver\n" +
        configureReceiverScript(receiveChoice, quickDuck) +
        "setplain lookahead \"1000 ms\"\nprepare 48000 " + std::to_string(receiverBlock) +
        " 2\nwaitlatency " + std::to_string(lookahead) + " 3000\nsignal dc " + number(duckedInput) +
        "\noutput raw " + quoted(output) + "\nplayhead samples " + start);
    ASSERT_NE(printed.find("latency=" + std::to_string(lookahead) + "\n"), std::string::npos)
        << printed;

    HostProcess sendHosts[std::size(sends)];
    for (size_t i = 0; i < std::size(sends); ++i)
        sendHosts[i].run("load " + quoted(sends[i].bundle()) + " as send\nset bus " +
                         number(sharedBus / 3.0) + "\nprepare 48000 " +
                         std::to_string(sends[i].blockSize) + " 2\nsignal " +
                         (sends[i].triggers ? "wav " + quoted(trigger) : "silence") +
                         "\nplayhead samples " + start);

    // The Receiver first: its first block sets where it starts reading.
    const auto runAll = "runrealtime " + std::to_string(runMs) + "\n";
    receiverHost.send(runAll + "output none");
    for (auto& host : sendHosts)
        host.send(runAll);
    receiverHost.wait();
    for (auto& host : sendHosts)
        host.wait();

    const auto ducked = readRaw(output, 2);
    const size_t heardEnd = (size_t) (triggerEnd + lookahead);
    const size_t restored =
        heardEnd + (size_t) (tolerance(receiverBlock) + receiverBlock) + (size_t) settleSamples;
    ASSERT_GT(ducked[0].size(), restored + (size_t) receiverBlock);

    // The trigger sounds a lookahead late; a block's margin at either end.
    const float fullDepthDb = -quickDuck.amountDb;
    for (size_t ch = 0; ch < ducked.size(); ++ch)
    {
        SCOPED_TRACE("channel " + std::to_string(ch));
        const auto& out = ducked[ch];
        for (size_t n = (size_t) (triggerStart + lookahead + receiverBlock);
             n < heardEnd - (size_t) receiverBlock; ++n)
            ASSERT_NEAR(DuckingReference::gainDb(out[n] / duckedInput), fullDepthDb, 1.0e-3)
                << "not fully ducked " << (double) (heardEnd - n) / 48.0
                << " ms before the delayed trigger ends";
        for (size_t n = restored; n < out.size(); ++n)
            ASSERT_NEAR(out[n], duckedInput, 1.0e-5f)
                << "still ducked " << (double) (n - heardEnd) / 48.0
                << " ms after the delayed trigger ended";
    }
}

} // namespace tarnwick::test
