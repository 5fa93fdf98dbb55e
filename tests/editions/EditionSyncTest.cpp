// Parameter sync between Receivers in two host processes, each holding a base
// and a VORN Receiver with sync on and running audio: a change reaches the
// other Receiver of the same edition and never one of the other edition.
#include "EditionSupport.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tarnwick::test
{
namespace
{
struct SyncedHost
{
    HostProcess host;

    SyncedHost()
    {
        host.run("load \"" + bundles::receiverBase().getFullPathName().toStdString() +
                 "\" as base\nset sync_enabled 1\nload \"" +
                 bundles::receiverVorn().getFullPathName().toStdString() +
                 "\" as vorn\nset sync_enabled 1\nplayhead samples " +
                 std::to_string(freshTimeline()));
    }
};

// Both hosts play side by side, a block every 10 ms or so, until `done`
// holds (checked every 100 ms) or the time is up.
template <typename Done> bool playUntil(SyncedHost& a, SyncedHost& b, Done done, int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        for (int i = 0; i < 10; ++i)
        {
            a.host.send("runall 1\nsleep 10");
            b.host.send("runall 1\nsleep 10");
        }
        a.host.wait();
        b.host.wait();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > until)
            return false;
    }
}
} // namespace

TEST(EditionSync, BaseReceiversExchangeValuesAcrossProcessesAndNeverWithVornReceivers)
{
    SyncedHost a, b;
    auto near = [](float x, float y) { return std::abs(x - y) < 1.0e-3f; };
    // Both have run audio since sync went on, and polled since.
    auto never = [] { return false; };
    playUntil(a, b, never, 1200);

    // Values no other Receiver is likely to hold. Other Receivers of the user's
    // session may publish too, so what is shown is that a value never crosses
    // between the editions, not that the other edition's values stay put.
    a.host.run("use base\nset attack 0.8123");
    const float baseValue = a.host.value("base", "attack");
    auto baseArrived = [&] { return near(b.host.value("base", "attack"), baseValue); };
    ASSERT_TRUE(playUntil(a, b, baseArrived, 5000))
        << "the other base Receiver never took the change";
    // A poll of every VORN Receiver later, none of them took it.
    playUntil(a, b, never, 600);
    EXPECT_FALSE(near(a.host.value("vorn", "attack"), baseValue));
    EXPECT_FALSE(near(b.host.value("vorn", "attack"), baseValue));

    b.host.run("use vorn\nset attack 0.4321");
    const float vornValue = b.host.value("vorn", "attack");
    auto vornArrived = [&] { return near(a.host.value("vorn", "attack"), vornValue); };
    ASSERT_TRUE(playUntil(a, b, vornArrived, 5000))
        << "the other VORN Receiver never took the change";
    playUntil(a, b, never, 600);
    EXPECT_FALSE(near(a.host.value("base", "attack"), vornValue));
    EXPECT_FALSE(near(b.host.value("base", "attack"), vornValue));
}

} // namespace tarnwick::test
