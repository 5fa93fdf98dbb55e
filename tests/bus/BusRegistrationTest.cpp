/*
 * Tests BusRegistration against the registry entries of a real SharedAudioBus, with a fake
 * millisecond clock. It checks which entry a claim takes and what is written there, the lookahead
 * clamp, behaviour when all 64 entries are full, and takeover of entries silent for over five
 * minutes. It also checks run detection in audioHeartbeat, what release clears, and that many
 * processes claiming at once never share an entry.
 */
#include "bus/BusRegistration.h"
#include "BusTestSupport.h"
#include "bus/SharedAudioBus.h"

#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <set>

using namespace tarnwick;

namespace
{
// Registrations built with &fakeClock read the time from fakeNow, so each test sets exact times.
juce::int64 fakeNow = 0;
juce::int64 fakeClock()
{
    return fakeNow;
}

class RegistryTest : public ::testing::Test
{
protected:
    // Starting far from zero keeps a stored time distinct from the zero fields of a free entry.
    void SetUp() override { fakeNow = 1'000'000'000; }

    // Sets the clock, then claims an entry as a Send. A full registry leaves the registration at
    // index -1.
    std::unique_ptr<BusRegistration> sendAt(juce::int64 time)
    {
        fakeNow = time;
        auto r = std::make_unique<BusRegistration>(&fakeClock);
        r->claimAsSend(bus.registryEntries());
        return r;
    }

    const InstanceEntry& entry(int k) const { return bus.registryEntries()[k]; }

    SharedAudioBus bus{test::uniqueSuffix("registry")};
};
} // namespace

TEST_F(RegistryTest, ClaimsTakeLowestFreeEntryAndFillIt)
{
    auto a = sendAt(fakeNow);
    auto b = sendAt(fakeNow);
    EXPECT_EQ(a->index(), 0);
    EXPECT_EQ(b->index(), 1);
    EXPECT_NE(a->id(), 0u);
    EXPECT_NE(a->id(), b->id());

    // A fresh Send entry holds only its id, its role and lastSeenMs. Its lookahead and run times
    // stay 0 until it reports.
    const auto e = readInstanceEntry(entry(1));
    EXPECT_EQ(e.instanceId, b->id());
    EXPECT_EQ(e.role, (int) InstanceRole::send);
    EXPECT_EQ(e.lookaheadMs, 0);
    EXPECT_EQ(e.activeSinceMs, 0);
    EXPECT_EQ(e.lastProcessMs, 0);
    EXPECT_EQ(e.lastSeenMs, fakeNow);

    // Freeing entry 0 while entry 1 is still held shows that a claim scans from the lowest index,
    // not from the last one taken.
    a->release();
    auto c = sendAt(fakeNow);
    EXPECT_EQ(c->index(), 0) << "a released entry is reused first";
}

TEST_F(RegistryTest, ReceiverLookaheadIsClamped)
{
    struct Case
    {
        int requested, stored;
    };
    // Lookahead is clamped to 0..1000 ms, so -5 is stored as 0 and 4000 as 1000.
    for (const auto& c : {Case{-5, 0}, Case{250, 250}, Case{1000, 1000}, Case{4000, 1000}})
    {
        BusRegistration r(&fakeClock);
        r.claimAsReceiver(bus.registryEntries(), c.requested);
        EXPECT_EQ(readInstanceEntry(entry(r.index())).lookaheadMs, c.stored);
        EXPECT_EQ(readInstanceEntry(entry(r.index())).role, (int) InstanceRole::receiver);
        // A later publish applies the same clamp as the claim.
        r.publishLookahead(c.requested);
        EXPECT_EQ(readInstanceEntry(entry(r.index())).lookaheadMs, c.stored);
    }
}

TEST_F(RegistryTest, FullRegistryLeavesNewcomerUnregistered)
{
    std::vector<std::unique_ptr<BusRegistration>> live;
    // The registry holds 64 entries, so these fill it.
    for (int i = 0; i < 64; ++i)
        live.push_back(sendAt(fakeNow));
    auto extra = sendAt(fakeNow);
    EXPECT_EQ(extra->index(), -1);
    EXPECT_EQ(extra->ownEntry(), nullptr);
    // An unregistered instance has no entry, so heartbeats and release must do nothing.
    extra->audioHeartbeat(); // must not touch anything
    extra->release();
}

TEST_F(RegistryTest, SilentEntryIsTakenOverOnlyAfterMoreThanFiveMinutes)
{
    const juce::int64 t0 = fakeNow;
    std::vector<std::unique_ptr<BusRegistration>> live;
    for (int i = 0; i < 64; ++i)
        live.push_back(sendAt(t0));

    // Exactly 300000 ms since lastSeen is not stale, so the 65th claim still fails.
    EXPECT_EQ(sendAt(t0 + 300000)->index(), -1) << "exactly five minutes is not stale";

    // One millisecond more makes entry 0 stale, and the newcomer takes it.
    auto newcomer = sendAt(t0 + 300001);
    EXPECT_EQ(newcomer->index(), 0);
    // The displaced owner learns it has lost the entry and drops its pointer.
    EXPECT_EQ(live[0]->ownEntry(), nullptr);

    // The displaced owner keeps running but never writes into the entry again.
    const auto before = readInstanceEntry(entry(0));
    fakeNow += 10;
    live[0]->audioHeartbeat();
    live[0]->messageHeartbeat();
    live[0]->publishLookahead(700);
    live[0]->release();
    const auto after = readInstanceEntry(entry(0));
    EXPECT_EQ(after.instanceId, newcomer->id());
    EXPECT_EQ(after.lastProcessMs, before.lastProcessMs);
    EXPECT_EQ(after.lastSeenMs, before.lastSeenMs);
    // The displaced owner's publish of 700 never reached the entry, so the newcomer's 0 stays.
    EXPECT_EQ(after.lookaheadMs, 0);
}

TEST_F(RegistryTest, LatestOfProcessAndSeenTimesKeepsEntryAlive)
{
    const juce::int64 t0 = fakeNow;
    std::vector<std::unique_ptr<BusRegistration>> live;
    for (int i = 0; i < 64; ++i)
        live.push_back(sendAt(t0));
    fakeNow = t0 + 200000;
    for (auto& r : live)
        r->audioHeartbeat(); // lastSeen is old, lastProcess recent
    // Staleness uses the later of lastProcess and lastSeen: at t0 + 300001 lastProcess is only
    // 100001 ms old, so nothing is taken.
    EXPECT_EQ(sendAt(t0 + 300001)->index(), -1);
}

TEST_F(RegistryTest, AudioHeartbeatStartsNewRunAfterGapOfMoreThan250ms)
{
    auto r = sendAt(fakeNow);
    const juce::int64 t0 = fakeNow + 1000;
    struct Beat
    {
        juce::int64 at;
        juce::int64 expectedActiveSince;
    };
    // Gaps count from the previous beat. From 100 to 350 is 250 ms, still the same run; from 350
    // to 601 is 251 ms, so a new run starts at 601.
    const Beat beats[] = {
        {t0, t0},             // first block
        {t0 + 100, t0},       // 100 ms later: same run
        {t0 + 350, t0},       // exactly 250 ms: same run
        {t0 + 601, t0 + 601}, // 251 ms: new run
    };
    for (const auto& b : beats)
    {
        fakeNow = b.at;
        r->audioHeartbeat();
        const auto e = readInstanceEntry(entry(r->index()));
        EXPECT_EQ(e.activeSinceMs, b.expectedActiveSince) << b.at - t0;
        EXPECT_EQ(e.lastProcessMs, b.at);
    }
    fakeNow += 5;
    // The message-thread heartbeat updates lastSeenMs only.
    r->messageHeartbeat();
    EXPECT_EQ(readInstanceEntry(entry(r->index())).lastSeenMs, fakeNow);
}

TEST_F(RegistryTest, ReleaseZeroesEntryButKeepsLastSeen)
{
    BusRegistration r(&fakeClock);
    r.claimAsReceiver(bus.registryEntries(), 300);
    fakeNow += 10;
    r.audioHeartbeat();
    const auto seen = readInstanceEntry(entry(0)).lastSeenMs;
    r.release();
    const auto e = readInstanceEntry(entry(0));
    EXPECT_EQ(e.instanceId, 0u);
    EXPECT_EQ(e.role, 0);
    EXPECT_EQ(e.lookaheadMs, 0);
    EXPECT_EQ(e.activeSinceMs, 0);
    EXPECT_EQ(e.lastProcessMs, 0);
    // lastSeenMs survives release, and the registration forgets its index.
    EXPECT_EQ(e.lastSeenMs, seen);
    EXPECT_EQ(r.index(), -1);
}

TEST(RegistryUnmapped, EveryOperationIsANoOp)
{
    // Built without a clock and claiming a null entry array, it stays unregistered. Every later
    // call must be harmless.
    BusRegistration r;
    r.claimAsSend(nullptr);
    EXPECT_EQ(r.index(), -1);
    r.audioHeartbeat();
    r.messageHeartbeat();
    r.publishLookahead(10);
    r.release();
}

TEST(RegistryProcesses, ManySimultaneousClaimersNeverShareAnEntry)
{
    const auto suffix = test::uniqueSuffix("claims");
    SharedAudioBus bus(suffix);
    // A shared start 800 ms ahead gives all six peers time to launch before any of them claims.
    const auto start = std::to_string(test::realtimeMs() + 800);
    std::vector<std::unique_ptr<test::PeerProcess>> peers;
    // Six peers making 12 claims each put 72 claims against 64 entries.
    for (int i = 0; i < 6; ++i)
        peers.push_back(std::make_unique<test::PeerProcess>(
            std::vector<std::string>{"claim", suffix, start, "12", "60000"}));

    // Every peer holds its entries until all have claimed, so nobody releases
    // one before the slowest peer has claimed.
    std::set<int> indexes;
    int claims = 0, unregistered = 0;
    for (auto& p : peers)
        for (int i = 0; i < 12; ++i)
        {
            // Each claim prints one line with its index. A negative index means the claim was left
            // out.
            const auto index = test::fieldValue(p->readLine(), "index");
            ++claims;
            if (index < 0)
                ++unregistered;
            else
                indexes.insert((int) index);
        }
    for (auto& p : peers)
    {
        p->kill(SIGTERM);
        // Exit status 0 shows the peer ends cleanly on SIGTERM.
        EXPECT_EQ(p->wait(), 0);
    }
    // 72 claims for 64 entries: every entry taken exactly once, eight left out.
    EXPECT_EQ(claims, 72);
    EXPECT_EQ(unregistered, 8);
    EXPECT_EQ(indexes.size(), 64u);
}
