// The base Send adopts the lookahead of the Receivers it ran with, as the VORN
// Send does: all loaded as bundles into one host process.
#include "DelayedSignal.h"
#include "EditionSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tarnwick::test
{
using namespace std::chrono_literals;

TEST(BaseSendLatency, AdoptsTheLookaheadOfTheReceiverItRanWithLikeTheVornSend)
{
    auto receiver = load(bundles::receiverBase());
    auto baseSend = load(bundles::sendBase());
    auto vornSend = load(bundles::sendVorn());
    for (auto* plugin : {receiver.get(), baseSend.get(), vornSend.get()})
        plugin->setPlayHeadSamples(freshTimeline());

    // 200 ms chosen while stopped: the Receiver's latency changes at once.
    receiver->setParameterPlain("lookahead", "200 ms");
    ASSERT_EQ(receiver->waitForLatencySamples(9600, 3000), 9600);

    // Play all three at the pace of real audio, then stop.
    const Signal tone = [](int, std::int64_t n) { return (float) ((n % 97) - 48) / 100.0f; };
    Feed baseFeed{*baseSend, tone}, vornFeed{*vornSend, tone}, receiverFeed{*receiver, tone};
    const auto until = std::chrono::steady_clock::now() + 600ms;
    while (std::chrono::steady_clock::now() < until)
    {
        baseFeed.run();
        vornFeed.run();
        receiverFeed.run();
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(baseSend->getLatencySamples(), 0) << "nothing is adopted while audio runs";

    // Idle now: both editions adopt 200 ms.
    EXPECT_EQ(baseSend->waitForLatencySamples(9600, 3000), 9600);
    EXPECT_EQ(vornSend->waitForLatencySamples(9600, 3000), 9600);

    // The delay takes the new length at the next block, without a prepare,
    // and the audio leaves exactly that much later.
    const Signal ramp = [](int c, std::int64_t n)
    { return (c == 0 ? 1.0f : -0.5f) * (float) (n + 1) * 1.0e-5f; };
    Feed delayed{*baseSend, ramp};
    delayed.runBlocks(25);
    EXPECT_TRUE(isDelayedBy(delayed.output, ramp, 9600));
}

} // namespace tarnwick::test
