// Parameter sync between Receivers in separate processes, each with its own
// message loop and audio thread, as in two hosts.
#include "SyncPeer.h"
#include "SyncStress.h"
#include "SyncTestProcessor.h"

#include <cmath>
#include <gtest/gtest.h>
#include <thread>

using namespace tarnwick::test;

namespace
{
/** Asks the peer until its answer has `key` at `value`; the last answer. */
std::string awaitField(SyncPeer& peer, const std::string& key, double value, int timeoutMs)
{
    const auto end = realtimeMs() + timeoutMs;
    std::string answer;
    do
    {
        answer = peer.command("get");
        if (std::abs(field(answer, key) - value) < 1e-3)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (realtimeMs() < end);
    return answer;
}

void startPlayingInSync(SyncPeer& peer)
{
    ASSERT_EQ(peer.command("play 1"), "ok");
    ASSERT_EQ(peer.command("sync 1"), "ok enabled=1");
    // Joined at its first poll after audio ran.
    ASSERT_EQ(field(awaitField(peer, "joined", 1, 3000), "joined"), 1);
}
} // namespace

TEST(CrossProcessSync, AChangeReachesTheOtherProcessOnlyWhenBothRanAudioWithinTwoSeconds)
{
    const auto name = uniqueBlockName("cross");
    SyncPeer a("vorn", name), b("vorn", name);
    startPlayingInSync(a);
    startPlayingInSync(b);

    // Both playing: B takes the value over at its next poll, in one gesture.
    ASSERT_EQ(a.command("set attack 250").rfind("ok", 0), 0u);
    auto seen = awaitField(b, "attack", 250, 1500);
    EXPECT_EQ(field(seen, "attack"), 250);
    EXPECT_GE(field(seen, "begun"), 1);
    EXPECT_EQ(field(seen, "begun"), field(seen, "ended"));

    // B's host stops for longer than the window: A's next publish is consumed
    // by B without effect.
    ASSERT_EQ(b.command("play 0"), "ok");
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    const auto published = field(a.command("set attack 500"), "seen");
    seen = awaitField(b, "seen", published, 1500);
    ASSERT_EQ(field(seen, "seen"), published) << "B did not poll";
    EXPECT_EQ(field(seen, "attack"), 250);

    // B plays again: the next publish reaches it, carrying every value.
    ASSERT_EQ(b.command("play 1"), "ok");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    a.command("set release 900");
    seen = awaitField(b, "release", 900, 1500);
    EXPECT_EQ(field(seen, "release"), 900);
    EXPECT_EQ(field(seen, "attack"), 500);
}

TEST(CrossProcessSync, TwoWritingProcessesNeverLeaveAReaderAMixOfTwoPublishes)
{
    const auto name = uniqueBlockName("block");
    SyncPeer first("vorn", name), second("vorn", name);
    SyncBlockView<tarnwick::VornSyncEdition> view(name);

    const auto start = realtimeMs() + 300, duration = 1000LL;
    first.send("blockwrite 4369 " + std::to_string(start) + " " + std::to_string(duration));
    second.send("blockwrite 8738 " + std::to_string(start) + " " + std::to_string(duration));

    while (realtimeMs() < start)
        std::this_thread::yield();
    long long complete = 0, mixed = 0, fromFirst = 0, fromSecond = 0;
    StressRecord copy;
    std::int32_t counter = 0;
    while (realtimeMs() < start + duration)
    {
        if (tarnwick::paramSync::read(view.block(), counter, copy) !=
                tarnwick::paramSync::ReadResult::complete ||
            counter == 0)
            continue;
        ++complete;
        mixed += isConsistent(copy) ? 0 : 1;
        fromFirst += copy.writerToken == 4369 ? 1 : 0;
        fromSecond += copy.writerToken == 8738 ? 1 : 0;
    }
    const auto published =
        field(first.readLine(), "published") + field(second.readLine(), "published");

    EXPECT_EQ(mixed, 0);
    EXPECT_GT(complete, 1000);
    EXPECT_GT(fromFirst, 0);
    EXPECT_GT(fromSecond, 0);
    EXPECT_EQ(view.counter(), 2 * published) << "a release was lost or doubled";
}

// The same through the whole manager: raw sets, publish, poll and apply.
TEST(CrossProcessSync, TwoWritingProcessesAndAReadingOneNeverApplyAMixOfTwoPublishes)
{
    const auto name = uniqueBlockName("stress");
    SyncPeer first("vorn", name), second("vorn", name), reader("vorn", name);
    for (auto* peer : {&first, &second, &reader})
        startPlayingInSync(*peer);

    // Rounds of 1.5 s until the reader has taken enough publishes of both writers for
    // the run to mean something: a loaded machine gives each process less time.
    double publishedFirst = 0, publishedSecond = 0;
    double consumed = 0, mixed = 0, fromFirst = 0, fromSecond = 0;
    for (int round = 0; round < 6 && (consumed <= 100 || fromFirst == 0 || fromSecond == 0);
         ++round)
    {
        const auto start = realtimeMs() + 300;
        const auto duration = std::to_string(1500);
        first.send("hammer 0 " + std::to_string(start) + " " + duration);
        second.send("hammer 1 " + std::to_string(start) + " " + duration);
        reader.send("watch " + std::to_string(start) + " " + duration);

        publishedFirst += field(first.readLine(), "published");
        publishedSecond += field(second.readLine(), "published");
        const auto watched = reader.readLine();
        consumed += field(watched, "consumed");
        mixed += field(watched, "mixed");
        fromFirst += field(watched, "fromFirst");
        fromSecond += field(watched, "fromSecond");
    }
    EXPECT_EQ(mixed, 0);
    EXPECT_GT(publishedFirst, 0);
    EXPECT_GT(publishedSecond, 0);
    EXPECT_GT(consumed, 100);
    EXPECT_GT(fromFirst, 0);
    EXPECT_GT(fromSecond, 0);
}
