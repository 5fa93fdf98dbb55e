// Lookahead adoption of the loaded Send, with Receivers played by other
// processes that hold real registry entries.
#include "DelayedSignal.h"
#include "SendPluginSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace tarnwick::test
{
namespace
{
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A Receiver in another process: registered with its lookahead, running audio
// for `activeMs`, then registered and silent until stopped.
struct ReceiverPeer
{
    PeerProcess process;
    int index = -1;

    ReceiverPeer(int lookaheadMs, long long activeMs)
        : process(
              {"receiver", realBus, std::to_string(lookaheadMs), std::to_string(activeMs), "60000"})
    {
        index = (int) fieldValue(process.readLine(), "index");
    }

    ~ReceiverPeer()
    {
        // An orderly stop releases the entry; a killed Receiver would linger
        // in the registry for minutes.
        process.kill(SIGTERM);
        process.wait();
    }

    void waitUntilIdle()
    {
        for (auto line = process.readLine(); !line.empty(); line = process.readLine())
            if (line == "idle=1")
                return;
    }
};

// Plays blocks at the pace of real audio for a while; returns when the last
// block ended.
Clock::time_point playFor(Feed& feed, std::chrono::milliseconds duration)
{
    const auto until = Clock::now() + duration;
    auto last = Clock::now();
    while (Clock::now() < until)
    {
        feed.run(512);
        last = Clock::now();
        std::this_thread::sleep_for(10ms);
    }
    return last;
}

std::uint64_t newSendId(const std::vector<RegistryEntry>& before)
{
    for (const auto& e : readRegistry())
        if (e.role == 2 && !findEntry(before, e.id))
            return e.id;
    return 0;
}
} // namespace

TEST(SendPluginLatency, AdoptsTheLargestLookaheadOfTheReceiversItRanWith)
{
    const auto before = readRegistry();
    auto send = loadSend();
    const auto sendId = newSendId(before);
    ASSERT_NE(sendId, 0u) << "the Send claimed no registry entry";
    auto silentSend = loadSend(); // never processes audio

    ReceiverPeer shorter(200, 1500), longer(500, 1500);
    ASSERT_GE(shorter.index, 0);
    ASSERT_GE(longer.index, 0);

    send->setPlayHeadSamples(0);
    Feed feed{*send, [](int, std::int64_t) { return 0.25f; }};
    // Many timer ticks: nothing is adopted while audio runs.
    const auto stopped = playFor(feed, 600ms);
    EXPECT_EQ(send->getLatencySamples(), 0);

    // A host that stops calling the plug-in: idle 250 ms after the last
    // block, and then the Send takes 500 ms, at 48 kHz.
    ASSERT_EQ(send->waitForLatencySamples(24000, 3000), 24000);
    EXPECT_GE(Clock::now() - stopped, 250ms);
    const auto entry = findEntry(readRegistry(), sendId);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->lookaheadMs, 500); // what the Receivers' coverage test reads
    EXPECT_EQ(silentSend->getLatencySamples(), 0);

    // The delay takes it at the next block, without a prepare.
    const Signal ramp = [](int c, std::int64_t n)
    { return (c == 0 ? 1.0f : -0.5f) * (float) (n + 1) * 1.0e-6f; };
    Feed delayed{*send, ramp};
    delayed.runBlocks(60);
    EXPECT_TRUE(isDelayedBy(delayed.output, ramp, 24000));

    // The Receivers stop but stay registered; the Send's next run starts more
    // than 500 ms after their last block, so they are no longer its cohort.
    shorter.waitUntilIdle();
    longer.waitUntilIdle();
    std::this_thread::sleep_for(600ms);
    playFor(feed, 50ms);
    EXPECT_EQ(send->waitForLatencySamples(0, 3000), 0);

    const auto registry = readRegistry();
    for (const int index : {shorter.index, longer.index})
    {
        const auto still = std::find_if(registry.begin(), registry.end(),
                                        [&](const auto& e) { return e.index == index; });
        ASSERT_NE(still, registry.end());
        EXPECT_EQ(still->role, 1);
    }
}

} // namespace tarnwick::test
