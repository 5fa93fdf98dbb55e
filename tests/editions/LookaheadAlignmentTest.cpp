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
// The host is a tarnwick-testhost process of its own: with all four modules
// loaded, how a host process ends is not part of what is tested here.
#include "DelayedSignal.h"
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

} // namespace tarnwick::test
