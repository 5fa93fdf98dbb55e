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
#include "LockstepSupport.h"
#include "tools/testhost/OutputWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <ostream>

namespace tarnwick::test
{
namespace
{
constexpr int sharedBus = 2, otherBus = 0;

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
        const auto& c = GetParam();
        lockstep = std::make_unique<LockstepHost>(c.send(), c.receiver(), maxSends, c.blockSize);
    }

    // A run of `blocks` rounds with `sends` Sends on the shared bus; the
    // others are silent on another bus.
    static Schedule onSharedBus(int sends, std::vector<Trigger> triggers, int blocks)
    {
        Schedule run{{}, std::move(triggers), {{blocks}}};
        for (int i = 0; i < maxSends; ++i)
            run.buses.push_back(i < sends ? sharedBus : otherBus);
        return run;
    }

    std::unique_ptr<LockstepHost> lockstep;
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
            const auto run =
                onSharedBus(sends, {{0, leadBlocks, leadBlocks + triggerBlocks, 0.5f}}, blocks);
            const auto output = lockstep->play(run, ms);
            if (sends == 1)
            {
                const auto expected =
                    referenceOutput(run, c.edition, c.blockSize, lookahead, keptForever);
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
            std::vector<Trigger> triggers;
            int end = 0;
            for (int i = 0; i < sends; ++i)
            {
                int from = leadBlocks + 2 * i * step;
                if (i > 0 && i == sends - 1)
                    from = end + reach + blocksFor(4800, c.blockSize);
                const int to = from + (i % 2 == 0 ? 3 : 1) * step;
                triggers.push_back({i, from, to, levels[i % 4]});
                end = std::max(end, to);
            }
            const auto run = onSharedBus(sends, std::move(triggers),
                                         end + reach + 1 + blocksFor(settleSamples, c.blockSize));

            const auto output = lockstep->play(run, ms);
            const auto expected =
                referenceOutput(run, c.edition, c.blockSize, lookahead, keptForever);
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
