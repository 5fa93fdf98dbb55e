// Parameter sync between two VORN Receivers, each in a host process of its own.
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

// A host process with one VORN Receiver whose sync switch is on.
struct SyncedHost
{
    HostProcess host;

    SyncedHost()
    {
        host.run("load \"" + bundles::receiverVorn().getFullPathName().toStdString() +
                 "\"\nsignal sine 440 0.25\nset sync_enabled 1");
    }

    // The attack as the host sees it, normalised.
    float attack() { return std::stof(field(host.run("get attack"), "value")); }

    // Sets the attack in ms; returns the normalised value.
    float setAttack(int ms)
    {
        return std::stof(field(host.run("setplain attack " + std::to_string(ms)), "value"));
    }
};

// Plays a block in each playing host every 20 ms, as running transports do,
// until `done` says so or the time is up; returns the time it took.
template <typename Done>
Clock::duration play(std::initializer_list<SyncedHost*> playing, Clock::duration limit, Done&& done)
{
    const auto start = Clock::now();
    while (!done() && Clock::now() - start < limit)
    {
        for (auto* h : playing)
            h->host.run("run 1");
        std::this_thread::sleep_for(20ms);
    }
    return Clock::now() - start;
}

Clock::duration play(std::initializer_list<SyncedHost*> playing, Clock::duration duration)
{
    return play(playing, duration, [] { return false; });
}

bool same(float a, float b)
{
    return std::abs(a - b) < 1.0e-4f;
}
} // namespace

TEST(ReceiverPluginSync,
     AChangeReachesTheOtherProcessWithinAPollOnlyWhenBothRanAudioWithinTwoSeconds)
{
    SyncedHost a, b;
    // Long enough for both polls to see audio since sync was switched on.
    play({&a, &b}, 1200ms);

    // Both playing: B takes A's change on its next poll, 500 ms apart at most.
    const float first = a.setAttack(250);
    ASSERT_FALSE(same(b.attack(), first));
    const auto took = play({&a, &b}, 3s, [&] { return same(b.attack(), first); });
    EXPECT_TRUE(same(b.attack(), first));
    EXPECT_LT(took, 800ms) << "more than one poll (plus the hosts' own delivery)";
    EXPECT_TRUE(same(a.attack(), first));

    // B's transport stops; A plays on. Once their audio lies more than two
    // seconds apart, B lets A's change pass, even after three polls...
    play({&a}, 3s);
    const float second = a.setAttack(600);
    play({&a}, 1600ms);
    EXPECT_TRUE(same(b.attack(), first));
    // ...and does not take it later either when its audio runs again: the
    // publish was consumed.
    play({&a, &b}, 1200ms);
    EXPECT_TRUE(same(b.attack(), first));
    EXPECT_TRUE(same(a.attack(), second));

    // Playing together again, the next change travels as before.
    const float third = a.setAttack(100);
    play({&a, &b}, 3s, [&] { return same(b.attack(), third); });
    EXPECT_TRUE(same(b.attack(), third));
}

} // namespace tarnwick::test
