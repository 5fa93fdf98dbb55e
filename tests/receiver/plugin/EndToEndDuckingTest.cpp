// A Send's burst ducks a Receiver's track, with both modules loaded as VST3
// bundles: in one host process, across two, and with a lookahead that the Send
// adopts so that both tracks leave the host aligned.
#include "DelayedSignal.h"
#include "ReceiverPluginSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace tarnwick::test
{
namespace
{
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int blockSize = 512;
constexpr double rate = 48000.0;

// Short times so that a whole duck and its release fit in half a second of audio.
const DuckingSetup quick{-35.0f, 5.0f, 50.0f, 20.0f};

// The Send's track: silence, a burst of constant level, silence; the Receiver's
// track: a constant, so that its output divided by it is the gain.
struct Burst
{
    int blocks = 48;
    int first = 4; // first block of the burst
    int end = 14;  // first block after it
    float level = 0.5f;
    float receiverInput = 0.25f;

    float sendLevel(int block) const { return block >= first && block < end ? level : 0.0f; }
};

// The Send side of a run: processes its next block with the whole block at `level`.
using SendBlock = std::function<void(float level)>;

// Plays both sides block by block, the Send first, with play heads that both
// start at `start`; returns the Receiver's track.
std::vector<float> playAlternately(const Burst& burst, const SendBlock& sendBlock,
                                   HostedPlugin& receiver, std::int64_t start)
{
    receiver.setPlayHeadSamples(start);
    Feed track{receiver, [&](int, std::int64_t) { return burst.receiverInput; }};
    for (int k = 0; k < burst.blocks; ++k)
    {
        sendBlock(burst.sendLevel(k));
        track.run();
    }
    // Both channels carry the same gain.
    EXPECT_EQ(track.output[0], track.output[1]);
    return track.output[0];
}

// One block of a Send in another host process, its input switched between
// silence and the constant `level` where that changes; returns what it printed.
std::string runSendBlockIn(HostProcess& host, float& current, float level)
{
    std::string commands;
    if (level != current)
        commands = level > 0.0f ? "signal dc " + std::to_string(level) + "\n" : "signal silence\n";
    current = level;
    return host.run(commands + "run 1");
}

// What the Receiver must output: its input delayed by the lookahead, times the
// gain that the reference envelope gives for the levels it reads, block by
// block, from the Send's blocks published so far.
std::vector<float> expectedOutput(const Burst& burst, const DuckingSetup& ducking,
                                  std::int64_t start, int lookaheadSamples)
{
    DuckingReference reference(Edition::vorn, rate, ducking);
    std::vector<Published> published;
    std::vector<float> out;
    for (int k = 0; k < burst.blocks; ++k)
    {
        const auto position = start + (std::int64_t) k * blockSize;
        published.push_back({position, burst.sendLevel(k)});
        const auto gains = reference.block(
            windowLevel(published, position, lookaheadSamples, blockSize), blockSize);
        for (const float g : gains)
        {
            const bool delayed = (std::int64_t) out.size() < lookaheadSamples;
            out.push_back(delayed ? 0.0f : burst.receiverInput * g);
        }
    }
    return out;
}

::testing::AssertionResult matchesSampleBySample(const std::vector<float>& actual,
                                                 const std::vector<float>& expected)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure()
               << actual.size() << " samples instead of " << expected.size();
    for (size_t i = 0; i < actual.size(); ++i)
        // The plug-in's float arithmetic may round differently from the
        // reference's; 1e-6 of full scale is far below any envelope step.
        if (std::abs(actual[i] - expected[i]) > 1.0e-6f)
            return ::testing::AssertionFailure()
                   << "sample " << i << ": " << actual[i] << " instead of " << expected[i];
    return ::testing::AssertionSuccess();
}

float gainDbAt(const std::vector<float>& output, const Burst& burst, size_t sample)
{
    return DuckingReference::gainDb(output.at(sample) / burst.receiverInput);
}

// The duck as a user hears it: the (delayed) input untouched until the block
// in which the Receiver first reads the trigger, the full amount once the
// attack ramp is through, and unity again after the release.
void expectDuckShape(const std::vector<float>& output, const Burst& burst, int delaySamples)
{
    const auto triggerSample = (size_t) (burst.first * blockSize);
    for (size_t i = (size_t) delaySamples; i < triggerSample; ++i)
        ASSERT_EQ(output[i], burst.receiverInput) << "ducked before the trigger, sample " << i;
    // The envelope's first steps are too small to show in a float at unity.
    EXPECT_LT(output[triggerSample + blockSize - 1], burst.receiverInput)
        << "not ducked in the block where the trigger came";
    // The Receiver still sees the burst one block after its last one.
    const auto fullyDucked = (size_t) ((burst.end + 1) * blockSize - 1);
    EXPECT_NEAR(gainDbAt(output, burst, fullyDucked), -quick.amountDb, 1.0e-3);
    EXPECT_NEAR(gainDbAt(output, burst, output.size() - 1), 0.0, 1.0e-3);
}
} // namespace

TEST(ReceiverPluginEndToEnd, ABurstOnTheSendDucksTheReceiverByTheAmountWithItsEnvelope)
{
    auto send = loadPlugin(bundles::sendVorn());
    auto receiver = loadPlugin(bundles::receiverVorn());
    setDucking(*receiver, quick);

    const Burst burst;
    const auto start = freshTimeline();
    send->setPlayHeadSamples(start);
    float sendLevel = 0.0f;
    Feed sendTrack{*send, [&](int, std::int64_t) { return sendLevel; }};

    const auto output = playAlternately(
        burst,
        [&](float level)
        {
            sendLevel = level;
            sendTrack.run();
        },
        *receiver, start);

    EXPECT_TRUE(matchesSampleBySample(output, expectedOutput(burst, quick, start, 0)));
    expectDuckShape(output, burst, 0);
}

TEST(ReceiverPluginEndToEnd, ASendInAnotherHostProcessDucksTheReceiverTheSameWay)
{
    auto receiver = loadPlugin(bundles::receiverVorn());
    setDucking(*receiver, quick);

    const Burst burst;
    const auto start = freshTimeline();
    HostProcess sendHost;
    sendHost.run("load \"" + bundles::sendVorn().getFullPathName().toStdString() + "\"\n" +
                 "playhead samples " + std::to_string(start) + "\nsignal silence");
    float current = 0.0f;

    // The two hosts take turns block by block, sharing nothing but the bus and
    // the timeline position they were both given.
    const auto output = playAlternately(
        burst,
        [&](float level)
        {
            ASSERT_EQ(field(runSendBlockIn(sendHost, current, level), "peak.0"),
                      level > 0.0f ? "0.5" : "0");
        },
        *receiver, start);

    EXPECT_TRUE(matchesSampleBySample(output, expectedOutput(burst, quick, start, 0)));
    expectDuckShape(output, burst, 0);
}

namespace
{
// Both tracks processed block by block at the pace of real audio until
// `done` says so or the time is up; returns how long that took.
Clock::duration playInRealTime(std::initializer_list<Feed*> tracks,
                               const std::function<bool()>& done, Clock::duration timeout = 5s)
{
    const auto began = Clock::now();
    while (!done() && Clock::now() - began < timeout)
    {
        for (auto* track : tracks)
            track->run();
        std::this_thread::sleep_for(10ms);
    }
    return Clock::now() - began;
}

// Below the Receiver's threshold (-35 dB is 0.0178) for well over a second,
// so its gain stays exactly 1 and only the delay shows.
const Signal ramp = [](int c, std::int64_t n)
{ return (c == 0 ? 1.0f : -0.5f) * (float) (n + 1) * 1.0e-7f; };
const Signal silence = [](int, std::int64_t) { return 0.0f; };
} // namespace

// A Receiver with a 200 ms lookahead and a Send, in a host that keeps
// processing both while its transport is stopped: the Send adopts the
// lookahead while the blocks keep coming, and its delay takes it without a
// prepare. On the way it checks what the Sends and the Receivers' coverage
// check read: both registry entries carry 200 ms. The tests then start the
// transport.
class AdoptedLookahead : public ::testing::Test
{
protected:
    static constexpr int lookaheadSamples = 9600; // 200 ms at 48 kHz

    void SetUp() override
    {
        const auto before = readRegistry();
        receiver = loadPlugin(bundles::receiverVorn());
        send = loadPlugin(bundles::sendVorn());
        receiverId = newEntryId(before, 1);
        sendId = newEntryId(before, 2);
        ASSERT_NE(receiverId, 0u);
        ASSERT_NE(sendId, 0u);

        // Chosen before any audio: the latency follows at once, and the
        // registry entry tells the Sends.
        receiver->setParameterPlain("lookahead", "200 ms");
        ASSERT_EQ(receiver->waitForLatencySamples(lookaheadSamples, 2000), lookaheadSamples);
        ASSERT_EQ(lookaheadOf(receiverId), 200);

        // Stopped at one position, blocks coming all the time.
        const auto start = freshTimeline();
        for (auto* plugin : {send.get(), receiver.get()})
        {
            plugin->setPlayHeadSamples(start);
            plugin->setTransportPlaying(false);
        }
        Feed sendTrack{*send, silence}, receiverTrack{*receiver, silence};
        const auto took = playInRealTime({&sendTrack, &receiverTrack}, [&]
                                         { return send->getLatencySamples() == lookaheadSamples; });
        ASSERT_EQ(send->getLatencySamples(), lookaheadSamples);
        EXPECT_LT(took, 500ms)
            << "adopted only after "
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        EXPECT_EQ(lookaheadOf(sendId), 200);
        EXPECT_EQ(receiver->getLatencySamples(), lookaheadSamples);

        for (auto* plugin : {send.get(), receiver.get()})
            plugin->setTransportPlaying(true);
    }

    // The lookahead in an instance's registry entry, as another process reads it.
    static int lookaheadOf(std::uint64_t id)
    {
        const auto entry = findEntry(readRegistry(), id);
        return entry ? entry->lookaheadMs : -1;
    }

    std::unique_ptr<HostedPlugin> receiver, send;
    std::uint64_t receiverId = 0, sendId = 0;
};

TEST_F(AdoptedLookahead, BothTracksLeaveTheHostShiftedByTheSameLatency)
{
    const auto start = freshTimeline();
    send->setPlayHeadSamples(start);
    receiver->setPlayHeadSamples(start);
    Feed sendTrack{*send, ramp}, receiverTrack{*receiver, ramp};
    for (int k = 0; k < 30; ++k)
    {
        sendTrack.run();
        receiverTrack.run();
    }
    EXPECT_TRUE(isDelayedBy(sendTrack.output, ramp, lookaheadSamples));
    EXPECT_TRUE(isDelayedBy(receiverTrack.output, ramp, lookaheadSamples));
}

// A lookahead chosen while the transport plays would be heard if the delays
// moved: neither delay nor latency changes until the transport stops, and
// then both tracks take it.
TEST_F(AdoptedLookahead, ALookaheadChosenWhilePlayingWaitsForTheTransportToStop)
{
    const auto start = freshTimeline();
    send->setPlayHeadSamples(start);
    receiver->setPlayHeadSamples(start);
    Feed sendTrack{*send, ramp}, receiverTrack{*receiver, ramp};
    receiverTrack.run();
    sendTrack.run();
    receiver->setParameterPlain("lookahead", "500 ms");
    playInRealTime(
        {&sendTrack, &receiverTrack}, [] { return false; }, 600ms);
    EXPECT_EQ(receiver->getLatencySamples(), lookaheadSamples);
    EXPECT_EQ(send->getLatencySamples(), lookaheadSamples);
    EXPECT_EQ(lookaheadOf(receiverId), 500) << "the registry tells the Sends at once";
    EXPECT_TRUE(isDelayedBy(sendTrack.output, ramp, lookaheadSamples));
    EXPECT_TRUE(isDelayedBy(receiverTrack.output, ramp, lookaheadSamples));

    // Stopped, blocks still coming (silent, as a stopped transport plays).
    constexpr int longer = 24000;
    for (auto* plugin : {send.get(), receiver.get()})
        plugin->setTransportPlaying(false);
    Feed stoppedSend{*send, silence}, stoppedReceiver{*receiver, silence};
    const auto took = playInRealTime(
        {&stoppedSend, &stoppedReceiver}, [&]
        { return receiver->getLatencySamples() == longer && send->getLatencySamples() == longer; });
    ASSERT_EQ(receiver->getLatencySamples(), longer);
    ASSERT_EQ(send->getLatencySamples(), longer);
    EXPECT_LT(took, 500ms);
    stoppedSend.runBlocks(48);
    stoppedReceiver.runBlocks(48);

    for (auto* plugin : {send.get(), receiver.get()})
        plugin->setTransportPlaying(true);
    Feed playedSend{*send, ramp}, playedReceiver{*receiver, ramp};
    for (int k = 0; k < 60; ++k)
    {
        playedSend.run();
        playedReceiver.run();
    }
    EXPECT_TRUE(isDelayedBy(playedSend.output, ramp, longer));
    EXPECT_TRUE(isDelayedBy(playedReceiver.output, ramp, longer));
}

TEST_F(AdoptedLookahead, TheDuckLeadsTheDelayedTriggerByTheLookahead)
{
    setDucking(*receiver, quick);
    // The burst starts once the Receiver's delay line has filled with its input.
    const Burst burst{96, 30, 40};
    const auto start = freshTimeline();
    send->setPlayHeadSamples(start);
    float sendLevel = 0.0f;
    Feed sendTrack{*send, [&](int, std::int64_t) { return sendLevel; }};

    const auto output = playAlternately(
        burst,
        [&](float level)
        {
            sendLevel = level;
            sendTrack.run();
        },
        *receiver, start);

    // The trigger leaves the Send delayed by the lookahead, to the sample.
    const auto& sent = sendTrack.output[0];
    const auto burstOut = (size_t) (burst.first * blockSize + lookaheadSamples);
    const auto burstOutEnd = (size_t) (burst.end * blockSize + lookaheadSamples);
    for (size_t i = 0; i < sent.size(); ++i)
        ASSERT_EQ(sent[i], i >= burstOut && i < burstOutEnd ? burst.level : 0.0f) << i;

    // The Receiver's gain starts falling a whole lookahead before that (at the
    // burst's own block), is fully down when the trigger sounds and stays down
    // until it has passed: the window reaches back by the lookahead.
    expectDuckShape(output, burst, lookaheadSamples);
    EXPECT_NEAR(gainDbAt(output, burst, burstOut), -quick.amountDb, 1.0e-3);
    EXPECT_NEAR(gainDbAt(output, burst, burstOutEnd - 1), -quick.amountDb, 1.0e-3);
    EXPECT_TRUE(
        matchesSampleBySample(output, expectedOutput(burst, quick, start, lookaheadSamples)));
}

// The same as a user of two host processes sees it (a Send in one, the
// Receiver in the other, each host processing while its transport is stopped):
// the Send adopts while both keep processing, and after the start the burst
// leaves the Send delayed by exactly the lookahead while the Receiver's duck
// leads it.
TEST(ReceiverPluginEndToEnd, ASendInAnotherHostProcessAdoptsWhileStoppedAndStaysAligned)
{
    constexpr int lookaheadSamples = 9600;
    auto receiver = loadPlugin(bundles::receiverVorn());
    setDucking(*receiver, quick);
    receiver->setParameterPlain("lookahead", "200 ms");
    ASSERT_EQ(receiver->waitForLatencySamples(lookaheadSamples, 2000), lookaheadSamples);

    const auto start = freshTimeline();
    const auto sendOutput = juce::File::createTempFile(".raw");
    HostProcess sendHost;
    sendHost.run("load \"" + bundles::sendVorn().getFullPathName().toStdString() + "\"\n" +
                 "playhead samples " + std::to_string(start) + "\ntransport stop\nsignal silence");

    receiver->setPlayHeadSamples(start);
    receiver->setTransportPlaying(false);
    std::atomic<bool> adopted{false};
    std::thread receiverHost(
        [&]
        {
            Feed stopped{*receiver, silence};
            playInRealTime(
                {&stopped}, [&] { return adopted.load(); }, 10s);
        });
    std::string printed;
    try
    {
        printed = sendHost.run("runrealtime 5000 latency " + std::to_string(lookaheadSamples));
    }
    catch (...)
    {
        adopted = true;
        receiverHost.join();
        throw;
    }
    adopted = true;
    receiverHost.join();
    ASSERT_EQ(field(printed, "latency"), std::to_string(lookaheadSamples)) << printed;
    EXPECT_LT(std::stoi(field(printed, "elapsed.ms")), 500) << printed;
    EXPECT_NE(field(printed, "plugin1.blocks"), "0") << "the blocks kept coming";

    // Start both transports and take turns block by block, from the position
    // where both stood.
    setDucking(*receiver, quick);
    sendHost.run("transport play\noutput raw \"" + sendOutput.getFullPathName().toStdString() +
                 "\"");
    receiver->setTransportPlaying(true);
    const Burst burst{96, 30, 40};
    float current = 0.0f;
    const auto output = playAlternately(
        burst, [&](float level) { runSendBlockIn(sendHost, current, level); }, *receiver, start);
    sendHost.run("output none");

    // The Send's track, both channels, against its undelayed input.
    juce::MemoryBlock raw;
    ASSERT_TRUE(sendOutput.loadFileAsData(raw));
    sendOutput.deleteFile();
    const auto* samples = static_cast<const float*>(raw.getData());
    ASSERT_EQ(raw.getSize(), sizeof(float) * 2 * (size_t) (burst.blocks * blockSize));
    const auto burstOut = (size_t) (burst.first * blockSize + lookaheadSamples);
    const auto burstOutEnd = (size_t) (burst.end * blockSize + lookaheadSamples);
    for (size_t i = 0; i < (size_t) (burst.blocks * blockSize); ++i)
        for (size_t c = 0; c < 2; ++c)
            ASSERT_EQ(samples[2 * i + c], i >= burstOut && i < burstOutEnd ? burst.level : 0.0f)
                << "Send, channel " << c << " sample " << i;

    // The Receiver's track: its input delayed by the same lookahead, ducked
    // from a lookahead before the burst's delayed onset.
    expectDuckShape(output, burst, lookaheadSamples);
    EXPECT_NEAR(gainDbAt(output, burst, burstOut), -quick.amountDb, 1.0e-3);
    EXPECT_TRUE(
        matchesSampleBySample(output, expectedOutput(burst, quick, start, lookaheadSamples)));
}

} // namespace tarnwick::test
