// A Send's burst ducks a Receiver's track, with both modules loaded as VST3
// bundles: in one host process, across two, and with a lookahead that the Send
// adopts so that both tracks leave the host aligned.
#include "ReceiverPluginSupport.h"

#include <gtest/gtest.h>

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
const Ducking quick{-35.0f, 5.0f, 50.0f, 20.0f};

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
    Track track{receiver, [&](int, std::int64_t) { return burst.receiverInput; }};
    for (int k = 0; k < burst.blocks; ++k)
    {
        sendBlock(burst.sendLevel(k));
        track.run();
    }
    // Both channels carry the same gain.
    EXPECT_EQ(track.output[0], track.output[1]);
    return track.output[0];
}

// What the Receiver must output: its input delayed by the lookahead, times the
// gain that the reference envelope gives for the levels it reads, block by
// block, from the Send's blocks published so far.
std::vector<float> expectedOutput(const Burst& burst, const Ducking& ducking, std::int64_t start,
                                  int lookaheadSamples)
{
    DuckingReference reference(rate, ducking);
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
    Track sendTrack{*send, [&](int, std::int64_t) { return sendLevel; }};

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
            std::string commands;
            if (level != current)
                commands =
                    level > 0.0f ? "signal dc " + std::to_string(level) + "\n" : "signal silence\n";
            current = level;
            const auto printed = sendHost.run(commands + "run 1");
            ASSERT_EQ(field(printed, "peak.0"), level > 0.0f ? "0.5" : "0");
        },
        *receiver, start);

    EXPECT_TRUE(matchesSampleBySample(output, expectedOutput(burst, quick, start, 0)));
    expectDuckShape(output, burst, 0);
}

// A Receiver with a 200 ms lookahead and a Send that has run with it and
// adopted that lookahead once its audio stopped; both prepared again since,
// so both delay their tracks by it. On the way it checks what the Sends and
// the Receivers' coverage check read: both registry entries carry 200 ms.
class AdoptedLookahead : public ::testing::Test
{
protected:
    static constexpr int lookaheadSamples = 9600; // 200 ms at 48 kHz

    void SetUp() override
    {
        const auto before = readRegistry();
        receiver = loadPlugin(bundles::receiverVorn());
        send = loadPlugin(bundles::sendVorn());
        const auto receiverId = newEntryId(before, 1);
        const auto sendId = newEntryId(before, 2);
        ASSERT_NE(receiverId, 0u);
        ASSERT_NE(sendId, 0u);

        // Chosen while no audio runs: the latency follows at once, and the
        // registry entry tells the Sends.
        receiver->setParameterPlain("lookahead", "200 ms");
        ASSERT_EQ(receiver->waitForLatencySamples(lookaheadSamples, 2000), lookaheadSamples);
        ASSERT_EQ(lookaheadOf(receiverId), 200);
        receiver->prepare(rate, blockSize, 2);

        // Both play together for a while, as tracks of one project do.
        const auto start = freshTimeline();
        send->setPlayHeadSamples(start);
        receiver->setPlayHeadSamples(start);
        Track sendTrack{*send, [](int, std::int64_t) { return 0.0f; }};
        Track receiverTrack{*receiver, [](int, std::int64_t) { return 0.0f; }};
        // Idle time counts from the last block, not from the pause after it.
        auto stopped = Clock::now();
        for (const auto until = Clock::now() + 400ms; Clock::now() < until;)
        {
            sendTrack.run();
            receiverTrack.run();
            stopped = Clock::now();
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_EQ(send->getLatencySamples(), 0) << "adopted while its audio ran";

        // Idle: the Send takes the lookahead from the registry.
        ASSERT_EQ(send->waitForLatencySamples(lookaheadSamples, 3000), lookaheadSamples);
        EXPECT_GE(Clock::now() - stopped, 250ms);
        EXPECT_EQ(lookaheadOf(sendId), 200);

        // Its delay line takes the new length at the next prepare.
        send->prepare(rate, blockSize, 2);
        receiver->prepare(rate, blockSize, 2);
        ASSERT_EQ(send->getLatencySamples(), lookaheadSamples);
        ASSERT_EQ(receiver->getLatencySamples(), lookaheadSamples);
    }

    // The lookahead in an instance's registry entry, as another process reads it.
    static int lookaheadOf(std::uint64_t id)
    {
        const auto entry = findEntry(readRegistry(), id);
        return entry ? entry->lookaheadMs : -1;
    }

    std::unique_ptr<HostedPlugin> receiver, send;
};

TEST_F(AdoptedLookahead, BothTracksLeaveTheHostShiftedByTheSameLatency)
{
    // Below the Receiver's threshold (-35 dB is 0.0178) over the whole run, so
    // its gain stays exactly 1 and only the delay shows.
    const Signal ramp = [](int c, std::int64_t n)
    { return (c == 0 ? 1.0f : -0.5f) * (float) (n + 1) * 1.0e-6f; };
    const auto start = freshTimeline();
    send->setPlayHeadSamples(start);
    receiver->setPlayHeadSamples(start);
    Track sendTrack{*send, ramp}, receiverTrack{*receiver, ramp};
    for (int k = 0; k < 30; ++k)
    {
        sendTrack.run();
        receiverTrack.run();
    }

    for (int c = 0; c < 2; ++c)
        for (std::int64_t n = 0; n < sendTrack.fed; ++n)
        {
            const float expected = n < lookaheadSamples ? 0.0f : ramp(c, n - lookaheadSamples);
            ASSERT_EQ(sendTrack.output[(size_t) c][(size_t) n], expected)
                << "Send, channel " << c << " sample " << n;
            ASSERT_EQ(receiverTrack.output[(size_t) c][(size_t) n], expected)
                << "Receiver, channel " << c << " sample " << n;
        }
}

TEST_F(AdoptedLookahead, TheDuckLeadsTheDelayedTriggerByTheLookahead)
{
    setDucking(*receiver, quick);
    // The burst starts once the Receiver's delay line has filled with its input.
    const Burst burst{96, 30, 40};
    const auto start = freshTimeline();
    send->setPlayHeadSamples(start);
    float sendLevel = 0.0f;
    Track sendTrack{*send, [&](int, std::int64_t) { return sendLevel; }};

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

} // namespace tarnwick::test
