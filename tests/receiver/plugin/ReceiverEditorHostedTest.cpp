// The Receiver VORN's editor as a Linux DAW shows it, beside a Send in the same host
// process: the built bundle's VST3 view in a real X11 window, read back from the X server.
// Needs an X display (scripts/test.sh runs these under Xvfb) and skips without one.
#include "HostProcess.h"
#include "HostedEditorSupport.h"
#include "PluginBundles.h"
#include "PluginFeed.h"
#include "tools/testhost/HostedPlugin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace tarnwick
{
namespace
{
using namespace std::chrono_literals;
using test::region;
using test::samePixels;

const juce::Rectangle<int> vuMeterArea{379, 183, 201, 135};
const juce::Rectangle<int> sidechainMeterArea{69, 329, 36, 200};
const juce::Rectangle<int> lookaheadBoxArea{644, 140, 64, 18};
const juce::Rectangle<int> syncButtonArea{67, 130, 46, 30};

class ReceiverEditorHosted : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!test::hasDisplay())
            GTEST_SKIP() << "needs an X display (DISPLAY is not set)";
        receiver = std::make_unique<HostedPlugin>(test::bundles::receiverVorn());
        receiver->openEditor();
        ASSERT_EQ(receiver->getEditorBounds(), juce::Rectangle<int>(800, 600));
    }

    std::unique_ptr<HostedPlugin> receiver;
};

TEST_F(ReceiverEditorHosted, MetersShowTheDuckingWhileTheSendsTrackCarriesBursts)
{
    HostedPlugin send(test::bundles::sendVorn());
    const auto idle = receiver->captureEditor();

    constexpr std::int64_t start = 1000000;
    send.setPlayHeadSamples(start);
    receiver->setPlayHeadSamples(start);
    test::Feed trigger{send, [](int, std::int64_t n) { return (n / 4800) % 2 == 0 ? 0.9f : 0.0f; }};
    test::Feed ducked{*receiver, [](int, std::int64_t n) { return n % 2 == 0 ? 0.5f : -0.5f; }};
    for (int block = 0; block < 60; ++block)
    {
        trigger.run();
        ducked.run();
    }
    ASSERT_LT(ducked.lastOutputPeak(0), 0.4f) << "the Receiver ducks";

    const auto busy = receiver->captureEditor();
    EXPECT_FALSE(samePixels(region(busy, vuMeterArea), region(idle, vuMeterArea)))
        << "the gain-reduction meter shows reduction";
    EXPECT_FALSE(samePixels(region(busy, sidechainMeterArea), region(idle, sidechainMeterArea)))
        << "the side-chain meter moves";
}

TEST_F(ReceiverEditorHosted, TheLookaheadBoxIsGreyedWhileAudioRuns)
{
    receiver->prepare(48000.0, 64, 2);
    receiver->setPlayHeadSamples(0);

    test::BackgroundAudio audio(*receiver);
    audio.start(std::numeric_limits<int>::max());
    std::this_thread::sleep_for(300ms);
    const auto running = region(receiver->captureEditor(), lookaheadBoxArea);
    audio.join();

    // Audio stopped: enabled again once the last block is a quarter second old.
    EXPECT_TRUE(test::eventually(
        [&] { return !samePixels(region(receiver->captureEditor(), lookaheadBoxArea), running); }))
        << "greyed while audio runs, not once it stopped";
}

// A click on "Sync" beside a Receiver with sync on in another host process: the switch
// shows waiting until this Receiver has run audio, then joined, and from then on the
// other's changes arrive here.
TEST_F(ReceiverEditorHosted, AClickOnSyncJoinsAReceiverInAnotherHostProcess)
{
    test::HostProcess other;
    other.run("load \"" + test::bundles::receiverVorn().getFullPathName().toStdString() +
              "\" as other\nsignal sine 440 0.25\nset sync_enabled 1");
    test::Feed audio{*receiver, [](int, std::int64_t n) { return n % 2 == 0 ? 0.5f : -0.5f; }};
    // Both tracks play, a block every 20 ms or so, as running transports do.
    const auto playFor = [&](std::chrono::milliseconds duration)
    {
        const auto until = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < until)
        {
            audio.run();
            other.run("run 1");
            std::this_thread::sleep_for(20ms);
        }
    };
    const auto syncSwitch = [&] { return region(receiver->captureEditor(), syncButtonArea); };

    const auto off = syncSwitch();
    receiver->clickEditor(syncButtonArea.getCentreX(), syncButtonArea.getCentreY());
    ASSERT_TRUE(
        test::eventually([&] { return receiver->getParameter("sync_enabled").value == 1.0f; }));
    const auto waiting = syncSwitch();
    EXPECT_FALSE(samePixels(waiting, off)) << "on, waiting for audio";

    EXPECT_TRUE(test::eventually(
        [&]
        {
            playFor(200ms);
            const auto shown = syncSwitch();
            return !samePixels(shown, waiting) && !samePixels(shown, off);
        }))
        << "the joined image once audio ran";

    other.run("set attack 0.8123");
    const float changed = other.value("other", "attack");
    EXPECT_TRUE(test::eventually(
        [&]
        {
            playFor(200ms);
            return std::abs(receiver->getParameter("attack").value - changed) < 1.0e-3f;
        }))
        << "the other Receiver's change never arrived";
}

TEST_F(ReceiverEditorHosted, OpensAndClosesFiftyTimesWhileAnotherThreadProcessesAudio)
{
    receiver->closeEditor();
    receiver->prepare(48000.0, 64, 2);
    test::expectEditorCyclesCostTheAudioThreadNothing(*receiver, 800);
}

} // namespace
} // namespace tarnwick
