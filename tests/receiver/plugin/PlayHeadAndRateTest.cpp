// How the host's play head and sample rates decide whether a Send and a
// Receiver meet, through VST3.
//
// What the plug-ins see: VST3 carries a block's position only as a count of
// samples, always present. The framework's host fills it from the play head's
// time in samples and with 0 when the play head has none (no play head, or one
// with a time in seconds only); the framework's plug-in side raises negative
// positions to 0. So a plug-in in a VST3 host always has a timeline position,
// and positions are compared as raw sample counts: "no position" arrives as a
// position of 0 that never moves.
#include "ReceiverPluginSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarnwick::test
{
namespace
{
constexpr int blocks = 12;
constexpr float sendLevel = 0.5f, receiverInput = 0.25f;

struct PlayHead
{
    PlayHeadMode mode = PlayHeadMode::none;
    std::int64_t startSample = 0;
    double startSeconds = 0.0;

    void applyTo(HostedPlugin& plugin) const
    {
        if (mode == PlayHeadMode::samples)
            plugin.setPlayHeadSamples(startSample);
        else if (mode == PlayHeadMode::seconds)
            plugin.setPlayHeadSeconds(startSeconds);
        else
            plugin.setPlayHeadNone();
    }
};

PlayHead samplesFrom(std::int64_t start)
{
    return {PlayHeadMode::samples, start, 0.0};
}
PlayHead secondsFrom(double start)
{
    return {PlayHeadMode::seconds, 0, start};
}
const PlayHead noPlayHead{};

// A Send and a Receiver loaded side by side, the Receiver set to duck fast.
class PlayHeadPair : public ::testing::Test
{
protected:
    void SetUp() override
    {
        send = loadPlugin(bundles::sendVorn());
        receiver = loadPlugin(bundles::receiverVorn());
        setDucking(*receiver, {-35.0f, 5.0f, 50.0f, 20.0f});
    }

    // Prepares both (which starts the Receiver's reading afresh), plays a loud
    // Send and a constant Receiver track block by block, and tells whether the
    // Receiver ducked; a Receiver that did not duck must be untouched.
    bool meet(double sendRate, const PlayHead& sendHead, const PlayHead& receiverHead)
    {
        send->prepare(sendRate, 512, 2);
        receiver->prepare(48000.0, 512, 2);
        sendHead.applyTo(*send);
        receiverHead.applyTo(*receiver);
        Feed sendTrack{*send, [](int, std::int64_t) { return sendLevel; }};
        Feed receiverTrack{*receiver, [](int, std::int64_t) { return receiverInput; }};
        for (int k = 0; k < blocks; ++k)
        {
            sendTrack.run();
            receiverTrack.run();
        }
        bool ducked = false, untouched = true;
        for (const auto& channel : receiverTrack.output)
            for (const float x : channel)
            {
                ducked = ducked || x < 0.5f * receiverInput;
                untouched = untouched && x == receiverInput;
            }
        EXPECT_TRUE(ducked || untouched) << "neither ducked nor left alone";
        return ducked;
    }

    // The position stamped on the Send's last event: what the Send saw.
    std::int64_t lastSendStamp() const
    {
        const int bus = (int) std::lround(send->getParameter("bus").value * 3.0f);
        const auto events = readSlot(4 * bus, 1);
        return events.empty() ? -1 : events.back().timeline;
    }

    std::unique_ptr<HostedPlugin> send, receiver;
};
} // namespace

TEST_F(PlayHeadPair, EveryPlayHeadArrivesAsASamplePositionAndMeetsOnlyAnEqualOne)
{
    const auto start = freshTimeline();
    const std::int64_t lastBlock = 512 * (blocks - 1);
    struct Case
    {
        const char* what;
        PlayHead sendHead, receiverHead;
        std::int64_t sendStamp; // of the Send's last block
        bool meets;
    };
    const Case cases[] = {
        {"positions in samples on both", samplesFrom(start), samplesFrom(start), start + lastBlock,
         true},
        {"seconds only on both: both stand at 0", secondsFrom(25.0), secondsFrom(25.0), 0, true},
        {"no play head on both: both stand at 0", noPlayHead, noPlayHead, 0, true},
        {"negative positions on both: raised to 0", samplesFrom(-100000), samplesFrom(-100000), 0,
         true},
        {"no play head on the Receiver only: it stands at 0, not anywhere", samplesFrom(start),
         noPlayHead, start + lastBlock, false},
        {"seconds only on the Send only: it stands at 0", secondsFrom(25.0), samplesFrom(start), 0,
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(meet(48000.0, c.sendHead, c.receiverHead), c.meets);
        EXPECT_EQ(lastSendStamp(), c.sendStamp);
    }
}

TEST_F(PlayHeadPair, SidesAtDifferentRatesMeetByRawSampleCountsNotByTime)
{
    // The Receiver runs at 48 kHz, the Send at 96 kHz; both play heads give
    // positions in samples, each advancing by its own blocks of 512.
    const auto receiverStart = freshTimeline();
    struct Case
    {
        const char* what;
        std::int64_t sendStart, receiverStart;
        bool meets;
    };
    const Case cases[] = {
        {"the same sample positions", receiverStart, receiverStart, true},
        {"the same time in seconds", 2 * receiverStart, receiverStart, false},
        {"the same time at zero, where the positions coincide", 0, 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(meet(96000.0, samplesFrom(c.sendStart), samplesFrom(c.receiverStart)), c.meets);
    }
}

} // namespace tarnwick::test
