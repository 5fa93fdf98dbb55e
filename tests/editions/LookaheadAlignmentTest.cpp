// What the host compensates is what the plug-ins delay, for all four modules,
// in the orders real hosts use: prepared first, the project's state restored
// afterwards and never prepared again (the host only reads the latency anew),
// a project opened with its state restored before the first prepare, a
// lookahead chosen while the transport stands and blocks keep coming, or a
// Send adopting a Receiver's lookahead then.
//
// Each order runs in hosts of both kinds: one that takes a latency change
// as it is, and one that de-activates and re-activates the plug-in before
// the change's report returns, so that prepareToPlay runs inside the
// plug-in's own report. A plug-in that deadlocks there leaves the host
// process silent, and host.run fails on its timeout.
//
// Then a Send and a Receiver side by side: with blocks too small for the
// Receiver's whole lookahead, and in a host that passes no transport state.
//
// The host is a tarnwick-testhost process of its own: with all four modules
// loaded, how a host process ends is not part of what is tested here.
#include "DelayedSignal.h"
#include "DuckingRun.h"
#include "EditionSupport.h"
#include "tools/testhost/SignalSource.h"

#include <gtest/gtest.h>

namespace tarnwick::test
{
namespace
{
constexpr int blockSize = 512;

// Below a Receiver's threshold (-35 dB is 0.0178) over every run, so only the
// delay shows.
constexpr float rampStep = 1.0e-7f;
constexpr const char* rampStepText = "1e-7";
const Signal ramp = [](int, std::int64_t n)
{ return SignalSource::ramp(rampStep).sampleAt(n, 48000.0); };

std::string quoted(const juce::File& file)
{
    return "\"" + file.getFullPathName().toStdString() + "\"";
}

struct Module
{
    const char* name;
    juce::File (*bundle)();
    bool isSend;
};
const Module modules[] = {
    {"Receiver VORN", &bundles::receiverVorn, false},
    {"Receiver base", &bundles::receiverBase, false},
    {"Send VORN", &bundles::sendVorn, true},
    {"Send base", &bundles::sendBase, true},
};

// The test host's answers to a latency change (its "restart" command).
const std::string restartModes[] = {"ignore", "reactivate"};

class LookaheadAlignment : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    // A saved project's state of the module with its lookahead: a Receiver's
    // "lookahead" choice, a Send's "lookaheadMs" property.
    juce::File stateWithLookahead(const Module& module, int ms)
    {
        const auto file = folder.getNonexistentChildFile("state", ".bin", false);
        host.run("load " + quoted(module.bundle()) + " as donor\n" +
                 (module.isSend ? "" : "setplain lookahead \"" + std::to_string(ms) + " ms\"\n") +
                 "savecomponent " + quoted(file) + "\nunload donor");
        if (module.isSend)
        {
            juce::MemoryBlock bytes;
            file.loadFileAsData(bytes);
            const std::string_view text(static_cast<const char*>(bytes.getData()), bytes.getSize());
            const auto at = text.find("VC2!");
            auto xml = at == std::string_view::npos
                           ? nullptr
                           : juce::AudioProcessor::getXmlFromBinary(text.data() + at,
                                                                    (int) (text.size() - at));
            if (xml == nullptr)
                return {};
            xml->setAttribute("lookaheadMs", ms);
            juce::MemoryBlock blob;
            juce::AudioProcessor::copyXmlToBinary(*xml, blob);
            file.replaceWithData(blob.getData(), blob.getSize());
        }
        return file;
    }

    // Plays the ramp from the first block on and returns both output channels.
    std::vector<std::vector<float>> playRamp(int blocks)
    {
        const auto output = folder.getNonexistentChildFile("out", ".raw", false);
        host.run(std::string("signal ramp ") + rampStepText + "\noutput raw " + quoted(output) +
                 "\nrun " + std::to_string(blocks) + "\noutput none");
        return readRaw(output, 2);
    }

    // Whether the selected plug-in was re-activated since it was loaded.
    bool wasReactivated()
    {
        const auto printed = host.run("reactivations");
        return printed.find("reactivations=0\n") == std::string::npos;
    }

    HostProcess host;
    const juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                  .getNonexistentChildFile("tarnwick-alignment", "", false);
};
} // namespace

TEST_F(LookaheadAlignment, AStateRestoredAfterThePrepareDelaysByTheLatencyItReports)
{
    for (const auto& mode : restartModes)
        for (const auto& module : modules)
            for (const int ms : {200, 1000})
            {
                SCOPED_TRACE(mode + ", " + module.name + ", " + std::to_string(ms) + " ms");
                const auto state = stateWithLookahead(module, ms);
                ASSERT_TRUE(state.existsAsFile());
                const int latency = 48 * ms;

                // Loaded means prepared; the state comes afterwards, and only
                // a re-activating host prepares again.
                const auto printed =
                    host.run("restart " + mode + "\nload " + quoted(module.bundle()) +
                             " as plugin\nplayhead samples " + std::to_string(freshTimeline()) +
                             "\nloadcomponent " + quoted(state) + "\nwaitlatency " +
                             std::to_string(latency) + " 3000");
                ASSERT_NE(printed.find("latency=" + std::to_string(latency)), std::string::npos)
                    << printed;
                EXPECT_EQ(wasReactivated(), mode == "reactivate");

                EXPECT_TRUE(isDelayedBy(playRamp(latency / blockSize + 20), ramp, latency));
                EXPECT_NE(host.run("latency\nunload plugin\nrestart ignore")
                              .find("latency=" + std::to_string(latency)),
                          std::string::npos);
            }
}

TEST_F(LookaheadAlignment, AProjectOpenedAtAnotherRateDelaysByTheLatencyItReports)
{
    for (const auto& mode : restartModes)
        for (const auto& module : modules)
        {
            SCOPED_TRACE(mode + ", " + module.name);
            const auto state = stateWithLookahead(module, 200);
            ASSERT_TRUE(state.existsAsFile());

            // As a DAW opens a project: the state first, then the first prepare,
            // whose latency report is the first to differ from 48 kHz's.
            const auto printed =
                host.run("restart " + mode + "\nload " + quoted(module.bundle()) +
                         " as plugin unprepared\nloadcomponent " + quoted(state) +
                         "\nprepare 44100 512 2\nplayhead samples " +
                         std::to_string(freshTimeline()) + "\nwaitlatency 8820 3000");
            ASSERT_NE(printed.find("latency=8820"), std::string::npos) << printed;
            EXPECT_EQ(wasReactivated(), mode == "reactivate");

            EXPECT_TRUE(isDelayedBy(playRamp(8820 / blockSize + 20), ramp, 8820));
            EXPECT_NE(host.run("latency\nunload plugin\nrestart ignore").find("latency=8820"),
                      std::string::npos);
        }
}

TEST_F(LookaheadAlignment, ALookaheadChosenWhileStoppedDelaysByTheLatencyItReports)
{
    for (const auto& mode : restartModes)
        for (const auto& module : modules)
        {
            if (module.isSend)
                continue; // a Send has no lookahead of its own to choose
            SCOPED_TRACE(mode + ", " + module.name);
            const auto printed =
                host.run("restart " + mode + "\nload " + quoted(module.bundle()) +
                         " as plugin\nplayhead samples " + std::to_string(freshTimeline()) +
                         "\ntransport stop\nrun 4\nsetplain lookahead \"200 ms\"\nwaitlatency 9600 "
                         "3000\ntransport play");
            ASSERT_NE(printed.find("latency=9600"), std::string::npos) << printed;
            EXPECT_EQ(wasReactivated(), mode == "reactivate");
            EXPECT_TRUE(isDelayedBy(playRamp(40), ramp, 9600));
            host.run("unload plugin\nrestart ignore");
        }
}

TEST_F(LookaheadAlignment, ASendAdoptingWhileStoppedDelaysByTheLatencyItReports)
{
    for (const auto& mode : restartModes)
    {
        SCOPED_TRACE(mode);
        const auto timeline = std::to_string(freshTimeline());
        host.run("restart " + mode + "\nload " + quoted(bundles::receiverVorn()) +
                 " as receiver\nplayhead samples " + timeline +
                 "\nsetplain lookahead \"200 ms\"\nwaitlatency 9600 3000\nload " +
                 quoted(bundles::sendVorn()) + " as vorn\nplayhead samples " + timeline +
                 "\nload " + quoted(bundles::sendBase()) + " as base\nplayhead samples " +
                 timeline + "\nrunrealtime 300");

        // With blocks still coming, the Sends' transport stops: each adopts
        // the lookahead while the blocks go on.
        for (const std::string send : {"vorn", "base"})
        {
            SCOPED_TRACE(send);
            host.run("use " + send + "\ntransport stop");
            const auto adopted = host.run("runrealtime 3000 latency 9600");
            ASSERT_NE(adopted.find("latency=9600"), std::string::npos) << adopted;
            EXPECT_EQ(wasReactivated(), mode == "reactivate");
        }
        for (const std::string send : {"vorn", "base"})
        {
            SCOPED_TRACE(send);
            host.run("use " + send);
            EXPECT_TRUE(isDelayedBy(playRamp(40), ramp, 9600));
            EXPECT_NE(host.run("latency").find("latency=9600"), std::string::npos);
        }
        host.run("unload vorn\nunload base\nunload receiver\nrestart ignore");
    }
}

namespace
{
constexpr int smallBlock = 128;
// Short times: the duck is full long before the trigger sounds.
constexpr DuckingSetup quickDuck{-35.0f, 5.0f, 50.0f, 20.0f};
constexpr float duckedInput = 0.25f, triggerLevel = 0.5f;

std::string script(std::initializer_list<std::string> commands)
{
    std::string script;
    for (const auto& command : commands)
        script += command + "\n";
    return script;
}
} // namespace

// Blocks of 128 cap a Receiver's delay line at 240 blocks, 30720 samples, short
// of the 1000 ms chosen. A host that compensates latency by reading each track
// ahead by the latency its plug-in reports, and gives every plug-in the same
// position, sounds the duck with the trigger only when the Send delays by what
// the Receiver applies: whole milliseconds, rounded to samples alike.
TEST_F(LookaheadAlignment, UnderTheCapOfSmallBlocksTheSendAdoptsWhatTheReceiverApplies)
{
    struct Case
    {
        const char* what;
        int rate;
        juce::File (*send)();
        juce::File (*receiver)();
        int latency;
    };
    const Case cases[] = {
        {"48 kHz, VORN: 640 ms", 48000, &bundles::sendVorn, &bundles::receiverVorn, 30720},
        {"44.1 kHz, VORN: 696 ms", 44100, &bundles::sendVorn, &bundles::receiverVorn, 30694},
        {"48 kHz, base: 640 ms", 48000, &bundles::sendBase, &bundles::receiverBase, 30720},
        {"44.1 kHz, base: 696 ms", 44100, &bundles::sendBase, &bundles::receiverBase, 30694},
    };
    constexpr int leadBlocks = 300, triggerBlocks = 40, tailBlocks = 260;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto latency = std::to_string(c.latency);
        const auto prepare =
            "prepare " + std::to_string(c.rate) + " " + std::to_string(smallBlock) + " 2";
        // Both stopped at one position with blocks coming, so the Send adopts at once.
        const auto stoppedAt = std::to_string(freshTimeline());
        host.run(script({"load " + quoted(c.send()) + " as send", prepare,
                         "playhead samples " + stoppedAt, "transport stop"}));
        // A project at 1000 ms, then the host's small blocks.
        auto printed = host.run(
            script({"load " + quoted(c.receiver()) + " as receiver",
                    configureReceiverScript(0, quickDuck) + "setplain lookahead \"1000 ms\"",
                    prepare, "playhead samples " + stoppedAt, "transport stop",
                    "waitlatency " + latency + " 3000"}));
        ASSERT_NE(printed.find("latency=" + latency + "\n"), std::string::npos) << printed;
        printed = host.run(script({"use send", "runrealtime 5000 latency " + latency}));
        ASSERT_NE(printed.find("latency=" + latency + "\n"), std::string::npos)
            << "the Send adopts what the Receiver applies\n"
            << printed;

        // Such a host feeds each plug-in its track ahead by the plug-in's
        // latency, so that every output lines up with the timeline: the
        // Receiver's track is a constant, the Send's a burst fed `latency`
        // samples before it is to sound.
        const auto sendOut = folder.getNonexistentChildFile("send", ".raw", false);
        const auto receiverOut = folder.getNonexistentChildFile("receiver", ".raw", false);
        const auto playingAt = std::to_string(freshTimeline());
        host.run(script(
            {"playhead samples " + playingAt, "transport play", "signal silence",
             "output raw " + quoted(sendOut), "use receiver", "playhead samples " + playingAt,
             "transport play", "signal dc " + std::to_string(duckedInput),
             "output raw " + quoted(receiverOut), "runall " + std::to_string(leadBlocks),
             "use send", "signal dc " + std::to_string(triggerLevel),
             "runall " + std::to_string(triggerBlocks), "signal silence",
             "runall " + std::to_string(tailBlocks), "output none", "use receiver",
             "output none"}));
        printed = host.run(script({"latency", "use send", "latency"}));
        EXPECT_EQ(printed, "latency=" + latency + "\nlatency=" + latency + "\n")
            << "both report the same latency";
        host.run(script({"unload receiver", "unload send"}));

        const auto trigger = (size_t) (leadBlocks * smallBlock + c.latency);
        const auto triggerEnd = trigger + (size_t) (triggerBlocks * smallBlock);
        const auto sent = readRaw(sendOut, 2), ducked = readRaw(receiverOut, 2);
        for (int ch = 0; ch < 2; ++ch)
        {
            SCOPED_TRACE("channel " + std::to_string(ch));
            const auto& sentTrack = sent[(size_t) ch];
            const auto& out = ducked[(size_t) ch];
            ASSERT_EQ(out.size(), sentTrack.size());
            ASSERT_GT(out.size(), triggerEnd);
            for (size_t i = 0; i < sentTrack.size(); ++i)
                ASSERT_EQ(sentTrack[i], i >= trigger && i < triggerEnd ? triggerLevel : 0.0f)
                    << "sample " << i;
            // Untouched until a lookahead, and the reading window's block,
            // before the trigger; fully down while it sounds.
            for (size_t i = (size_t) c.latency; i < trigger - (size_t) (c.latency + 2 * smallBlock);
                 ++i)
                ASSERT_EQ(out[i], duckedInput) << "ducked early, sample " << i;
            for (size_t i = trigger; i < triggerEnd; ++i)
                ASSERT_NEAR(DuckingReference::gainDb(out[i] / duckedInput), -quickDuck.amountDb,
                            1.0e-3)
                    << "not ducked under the trigger, sample " << i;
        }
    }
}

// Through VST3 every block carries a position, and one from a host that
// passes no transport state reads as a stopped transport: audio flowing
// through such a host never counts as running, so a lookahead chosen while it
// flows reaches the Receiver's delay, and the Send's by adoption, at once.
// With a play head that says the transport plays, both wait.
TEST_F(LookaheadAlignment, InAHostWithoutTransportStateALookaheadChangeIsAppliedWhileAudioFlows)
{
    struct Case
    {
        const char* what;
        bool transportState;
        int latency;   // of both, while the audio keeps flowing
        int waitForMs; // how long the test waits for 200 ms to arrive
    };
    const Case cases[] = {
        {"no transport state: at once", false, 9600, 3000},
        {"a playing transport: waits", true, 0, 600},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto playHead = c.transportState
                                  ? "playhead samples " + std::to_string(freshTimeline())
                                  : "playhead none";
        host.run(script({"load " + quoted(bundles::sendVorn()) + " as send", playHead,
                         "load " + quoted(bundles::receiverVorn()) + " as receiver", playHead,
                         "runrealtime 300"}));
        // Then each delays by what it reports (the silence that flowed fills
        // a longer delay), with blocks coming all along: one script.
        const auto wait = "runrealtime " + std::to_string(c.waitForMs) + " latency 9600";
        const auto sendOut = folder.getNonexistentChildFile("send", ".raw", false);
        const auto receiverOut = folder.getNonexistentChildFile("receiver", ".raw", false);
        const auto rampSignal = std::string("signal ramp ") + rampStepText;
        const auto printed =
            host.run(script({"setplain lookahead \"200 ms\"", wait, "use send", wait, rampSignal,
                             "output raw " + quoted(sendOut), "use receiver", rampSignal,
                             "output raw " + quoted(receiverOut), "runall 40", "output none",
                             "use send", "output none", "unload receiver", "unload send"}));
        const auto expected = "latency=" + std::to_string(c.latency) + "\n";
        const auto first = printed.find(expected);
        ASSERT_NE(first, std::string::npos) << "the Receiver\n" << printed;
        EXPECT_NE(printed.find(expected, first + 1), std::string::npos) << "the Send\n" << printed;
        EXPECT_TRUE(isDelayedBy(readRaw(sendOut, 2), ramp, c.latency)) << "the Send";
        EXPECT_TRUE(isDelayedBy(readRaw(receiverOut, 2), ramp, c.latency)) << "the Receiver";
    }
}

} // namespace tarnwick::test
