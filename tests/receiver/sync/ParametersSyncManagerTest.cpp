// Parameter sync between Receivers in one process: two test processors on a
// private block, polls stepped by hand unless a test is about the timers.
#include "RealtimeGuard.h"
#include "SyncTestProcessor.h"

#include <gtest/gtest.h>
#include <limits>
#include <thread>

#include "MessagePump.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace
{
using Vorn = SyncTestProcessor<VornSyncEdition>;
using Base = SyncTestProcessor<BaseSyncEdition>;

/** Sync on, audio run, first poll done: the state of a playing Receiver. */
template <typename Processor> void join(Processor& p)
{
    // The order matters: the switch comes first, then a block of audio, then a poll. Audio that
    // ran before the switch does not join.
    p.set("sync_enabled", 1.0f);
    p.runBlock();
    p.syncManager.poll();
    ASSERT_TRUE(p.syncManager.isJoined());
}

struct Change
{
    const char* id;
    float value;
};

// Vorn lists nine synced parameters, matching ParamSyncRecord<9>; Base lists five. Lookahead is
// given as a choice index.
template <typename Processor> struct EditionCases;
template <> struct EditionCases<Vorn>
{
    static std::vector<Change> changes()
    {
        return {{"attack", 250.0f},     {"release", 800.0f},   {"amount", 22.5f},
                {"threshold", -20.0f},  {"eq_carve", 1.0f},    {"carve_freq", 5000.0f},
                {"carve_depth", 24.0f}, {"carve_width", 2.0f}, {"lookahead", 3.0f}};
    }
};
template <> struct EditionCases<Base>
{
    static std::vector<Change> changes()
    {
        return {{"attack", 250.0f},
                {"release", 800.0f},
                {"amount", 22.5f},
                {"threshold", -20.0f},
                {"lookahead", 4.0f}};
    }
};

// Both processors share one uniquely named block, so tests never see each other's publishes. The
// view reads that block's counter directly.
template <typename Processor> class SyncedPair : public ::testing::Test
{
protected:
    const std::string name = uniqueBlockName("pair");
    Processor a{name};
    Processor b{name};
    SyncBlockView<typename Processor::SyncEdition> view{name};
};

using BothEditions = ::testing::Types<Vorn, Base>;
// Every SyncedPair test runs once for each edition.
TYPED_TEST_SUITE(SyncedPair, BothEditions);
} // namespace

TYPED_TEST(SyncedPair, EverySyncedValueReachesTheOtherOnItsNextPollInsideOneGesture)
{
    auto& a = this->a;
    auto& b = this->b;
    auto& view = this->view;
    ASSERT_TRUE(a.syncManager.isMapped());
    join(a);
    join(b);

    int applied = b.gesturesBegun(); // its own sync switch
    for (const auto& change : EditionCases<TypeParam>::changes())
    {
        SCOPED_TRACE(change.id);
        a.set(change.id, change.value);
        // a's set publishes straight away. Its last seen counter equals the new one, so a will not
        // take its own publish back on its next poll.
        const auto published = view.counter();
        ASSERT_EQ(a.syncManager.getLastSeenCounter(), published);

        // A single poll applies the value, as one begin and end gesture pair per change.
        b.syncManager.poll();
        EXPECT_NEAR(b.plain(change.id), change.value, 1e-3f);
        ++applied;
        EXPECT_EQ(b.gesturesBegun(), applied);
        EXPECT_EQ(b.gesturesEnded(), applied);
        // What B just took over must not come back as a publish of its own.
        EXPECT_EQ(view.counter(), published);
    }
    // Each publish carries every synced value, not just the one that changed.
    for (const auto& change : EditionCases<TypeParam>::changes())
        EXPECT_NEAR(b.plain(change.id), change.value, 1e-3f) << change.id;
}

namespace
{
class VornPair : public ::testing::Test
{
protected:
    const std::string name = uniqueBlockName("vorn");
    Vorn a{name};
    Vorn b{name};
    SyncBlockView<VornSyncEdition> view{name};
};
} // namespace

// None of these four parameters is ever published, and b keeps its defaults after a poll.
TEST_F(VornPair, TheReceiveChoiceSyncSwitchBypassAndMeterSourceNeverTravel)
{
    join(a);
    join(b);
    const auto before = view.counter();
    for (const auto& change : {Change{"receiver", 2.0f}, Change{"bypass", 1.0f},
                               Change{"meter_source", 1.0f}, Change{"sync_enabled", 0.0f}})
    {
        SCOPED_TRACE(change.id);
        a.set(change.id, change.value);
        EXPECT_EQ(view.counter(), before);
    }
    b.syncManager.poll();
    EXPECT_EQ(b.plain("receiver"), 0.0f);
    EXPECT_EQ(b.plain("bypass"), 0.0f);
    EXPECT_EQ(b.plain("meter_source"), 0.0f);
}

TEST_F(VornPair, AJoiningReceiverIgnoresEarlierPublishesAndStaysSilentUntilItRunsAudio)
{
    join(a);
    // This block runs before b's sync is switched on, so it does not count toward joining.
    b.runBlock(); // audio before the switch does not count
    a.set("attack", 300.0f);

    b.set("sync_enabled", 1.0f);
    b.syncManager.poll();
    // 70 is b's attack before any sync; a publish made before b joined is left unapplied.
    EXPECT_EQ(b.plain("attack"), 70.0f) << "applied a publish made before it joined";
    EXPECT_FALSE(b.syncManager.isJoined());

    const auto before = view.counter();
    b.set("release", 900.0f);
    // While b has run no audio since joining, its own changes are not published either.
    EXPECT_EQ(view.counter(), before) << "published without audio since joining";

    // One block and a poll after the switch join b. From then on b publishes, and a applies what b
    // sends.
    b.runBlock();
    b.syncManager.poll();
    EXPECT_TRUE(b.syncManager.isJoined());
    b.set("release", 950.0f);
    EXPECT_NE(view.counter(), before);
    a.syncManager.poll();
    EXPECT_EQ(a.plain("release"), 950.0f);
}

TEST_F(VornPair, WithSyncOffNothingIsWrittenOrApplied)
{
    join(a);
    join(b);
    // With sync off, b neither applies a's publish nor publishes after running audio.
    b.set("sync_enabled", 0.0f);
    EXPECT_FALSE(b.syncManager.isSyncEnabled());

    a.set("attack", 400.0f);
    b.syncManager.poll();
    EXPECT_EQ(b.plain("attack"), 70.0f);

    const auto before = view.counter();
    b.runBlock();
    b.set("amount", 30.0f);
    EXPECT_EQ(view.counter(), before);
}

TEST_F(VornPair, WhileRenderingOfflineNothingIsWrittenOrApplied)
{
    join(a);
    join(b);
    // Offline rendering takes effect at the prepare. Publishing resumes only after switching back
    // and preparing again.
    b.setNonRealtime(true);
    b.prepareToPlay(48000.0, 512);

    a.set("attack", 400.0f);
    b.runBlock();
    b.syncManager.poll();
    EXPECT_EQ(b.plain("attack"), 70.0f);

    const auto before = view.counter();
    b.set("amount", 30.0f);
    EXPECT_EQ(view.counter(), before);

    b.setNonRealtime(false);
    b.prepareToPlay(48000.0, 512);
    b.set("amount", 31.0f);
    EXPECT_NE(view.counter(), before);
}

TEST_F(VornPair, AppliesOnlyFromAnotherWriterWhoseAudioRanWithinTwoSecondsOfItsOwn)
{
    join(b);
    // Adding one gives a token that is surely different from b's own.
    const auto otherToken = b.syncManager.getWriterToken() + 1;
    constexpr auto farPast = std::numeric_limits<std::int64_t>::min();
    const struct
    {
        const char* what;
        std::uint32_t token;
        // The cases cover activity within ±2 s of now, which is applied; activity just outside
        // that window; zero and int64 minimum activity; and b's own token. Only the first three
        // cases are applied.
        bool relative;         // activity given against now, else as stored
        std::int64_t activity; // the writer's publisherActiveMs
        bool applied;
    } cases[] = {
        {"same moment", otherToken, true, 0, true},
        {"1.9 s earlier", otherToken, true, -1900, true},
        {"1.9 s later", otherToken, true, 1900, true},
        {"2.1 s earlier", otherToken, true, -2100, false},
        {"2.1 s later", otherToken, true, 2100, false},
        {"no activity", otherToken, false, 0, false},
        {"nonsense activity", otherToken, false, farPast, false},
        {"own token", b.syncManager.getWriterToken(), true, 0, false},
    };

    float attack = 100.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Raising attack by 10 each time makes every case's value differ from the one before it.
        attack += 10.0f;
        const auto previous = b.plain("attack");
        ParamSyncRecord<9> record;
        record.writerToken = c.token;
        record.publisherActiveMs =
            c.relative ? juce::Time::currentTimeMillis() + c.activity : c.activity;
        // The record starts from b's current values, so only attack (index 0 in syncedIds)
        // differs.
        for (std::size_t k = 0; k < record.values.size(); ++k)
            record.values[k] = b.plain(VornSyncEdition::syncedIds[k]);
        record.values[0] = attack;
        const auto published = paramSync::publish(view.block(), record);
        ASSERT_TRUE(published.has_value());

        // The block refreshes b's own audio time, so the two-second window is measured from now.
        b.runBlock();
        b.syncManager.poll();
        EXPECT_NEAR(b.plain("attack"), c.applied ? attack : previous, 1e-3f);
        // A publish counts as consumed whether it was applied or not.
        EXPECT_EQ(b.syncManager.getLastSeenCounter(), *published) << "not consumed";
    }

    // A value within the tolerance of the current one is not set again: one
    // millisecond of release near 400 ms is less than a thousandth of its range.
    const auto gestures = b.gesturesBegun();
    ParamSyncRecord<9> record;
    record.writerToken = otherToken;
    record.publisherActiveMs = juce::Time::currentTimeMillis();
    for (std::size_t k = 0; k < record.values.size(); ++k)
        record.values[k] = b.plain(VornSyncEdition::syncedIds[k]);
    // Index 1 is release. One millisecond more is within the tolerance, so no gesture begins.
    record.values[1] += 1.0f;
    ASSERT_TRUE(paramSync::publish(view.block(), record).has_value());
    b.runBlock();
    b.syncManager.poll();
    EXPECT_EQ(b.gesturesBegun(), gestures);
}

TEST_F(VornPair, AHalfWrittenPublishIsNeverAppliedAndAnAbandonedClaimIsCleared)
{
    join(a);
    join(b);
    // A writer in some other process claimed the block, stored one value and died.
    const auto claimed = view.counter() + 1;
    // An odd counter one past the current one, with a value and fresh activity stored, imitates a
    // writer that died mid-publish.
    view.setCounter(claimed);
    storeRelaxed(view.block().values[0], 999.0f);
    storeRelaxed(view.block().publisherActiveMs, juce::Time::currentTimeMillis());

    b.runBlock();
    b.syncManager.poll();
    EXPECT_EQ(b.plain("attack"), 70.0f);

    // A's publish finds the block claimed and is kept for A's next poll.
    a.runBlock();
    a.set("attack", 600.0f);
    // a's publish finds the block claimed, leaves the counter alone, and keeps the values for a
    // retry.
    EXPECT_EQ(view.counter(), claimed);

    b.syncManager.poll();
    EXPECT_EQ(view.counter(), claimed) << "a claim held for a moment was taken for abandoned";
    // The claim is voided only once it has been seen for longer than staleClaimMs. Here the extra
    // 50 ms puts the second poll past that limit.
    juce::Thread::sleep((int) VornParametersSyncManager::staleClaimMs + 50);
    b.syncManager.poll();
    EXPECT_NE(view.counter(), claimed) << "the abandoned claim was not cleared";
    EXPECT_EQ(b.plain("attack"), 70.0f) << "applied the abandoned half publish";

    // a's poll retries the publish it kept; b applies 600 on its next poll.
    a.syncManager.poll(); // retries its publish
    b.syncManager.poll();
    EXPECT_EQ(b.plain("attack"), 600.0f);
}

TEST(ParametersSyncManager,
     TheSwitchFromTheAudioThreadNeitherAllocatesNorLocksAndActsOnTheMessageThread)
{
    const auto name = uniqueBlockName("switch");
    Vorn processor{name};
    SyncBlockView<VornSyncEdition> view{name};
    auto& manager = processor.syncManager;
    const juce::String automated = "attack";

    // The counts start at -1, so the checks fail unless the work ran to the end on that thread
    // under the guard.
    auto onAudioThread = [&](auto work)
    {
        int allocations = -1, locks = -1;
        std::thread audio(
            [&]
            {
                RealtimeGuard guard;
                work();
                allocations = guard.allocations();
                locks = guard.locks();
            });
        audio.join();
        EXPECT_EQ(allocations, 0);
        EXPECT_EQ(locks, 0);
    };

    onAudioThread(
        [&]
        {
            manager.setSyncEnabled(true);
            manager.countAudioBlock();
        });
    // A switch made on the audio thread is only handed over; the message thread carries it out
    // when messages are pumped.
    EXPECT_FALSE(manager.isSyncEnabled()) << "switched on the audio thread";
    ASSERT_TRUE(pumpMessagesUntil([&] { return manager.isSyncEnabled(); }));

    // Joined and listening: an automated change publishes from the audio thread.
    processor.runBlock();
    manager.poll();
    ASSERT_TRUE(manager.isJoined());
    const auto before = view.counter();
    onAudioThread(
        [&]
        {
            manager.countAudioBlock();
            // Once joined, an automated change on the audio thread publishes there, without
            // allocating or locking.
            manager.parameterChanged(automated, 0.5f);
        });
    EXPECT_NE(view.counter(), before);

    onAudioThread([&] { manager.setSyncEnabled(false); });
    // Switching off is deferred in the same way, and afterwards the listener no longer publishes
    // user changes.
    EXPECT_TRUE(manager.isSyncEnabled());
    ASSERT_TRUE(pumpMessagesUntil([&] { return !manager.isSyncEnabled(); }));
    const auto afterOff = view.counter();
    processor.set("attack", 500.0f);
    EXPECT_EQ(view.counter(), afterOff) << "still listening after sync was switched off";
}

// Meant for ThreadSanitizer as much as for the assertions: host automation
// publishing and switching sync on the audio thread while the message thread
// polls, applies, publishes user changes and carries out the switches.
TEST(ParametersSyncManager, AutomationOnTheAudioThreadRunsAlongsideThePollAndTheSwitch)
{
    const auto name = uniqueBlockName("race");
    Vorn a{name};
    Vorn b{name};
    SyncBlockView<VornSyncEdition> view{name};
    join(a);
    join(b);
    const auto before = view.counter();

    std::atomic<bool> stop{false};
    std::thread audio(
        [&]
        {
            const juce::String automated = "attack";
            for (int block = 0; !stop.load(); ++block)
            {
                a.runBlock();
                a.syncManager.parameterChanged(automated, 0.0f);
                // Sync is switched off once every 64 blocks and on again at the next block.
                a.syncManager.setSyncEnabled(block % 64 != 63);
            }
        });
    const auto end = juce::Time::getMillisecondCounter() + 300;
    for (int step = 0; juce::Time::getMillisecondCounter() < end; ++step)
    {
        b.runBlock();
        b.set("release", step % 2 == 0 ? 600.0f : 700.0f);
        a.syncManager.poll();
        b.syncManager.poll();
        // Dispatching messages here carries out the switches the audio thread handed over.
        juce::detail::dispatchNextMessageOnSystemQueue(true);
    }
    stop = true;
    audio.join();

    // The test expects this switch to take effect at once when called here, outside the audio
    // thread.
    a.syncManager.setSyncEnabled(true);
    EXPECT_TRUE(a.syncManager.isSyncEnabled());
    EXPECT_NE(view.counter(), before);
    // An even counter at the end means no claim was left open.
    EXPECT_EQ(view.counter() % 2, 0);
}

TEST(ParametersSyncManager, ItsOwnTimerPollsWhileSyncIsOn)
{
    const auto name = uniqueBlockName("timer");
    Vorn a{name};
    Vorn b{name};
    join(a);
    join(b);
    a.set("threshold", -12.0f);
    // No poll is stepped by hand here; b's own timer must pick up a's publish while messages are
    // pumped.
    EXPECT_TRUE(pumpMessagesUntil([&] { return b.plain("threshold") == -12.0f; }));
}

TEST(ParametersSyncManager, WithoutItsBlockSyncDoesNothing)
{
    // An object of that name too small for the block cannot be mapped.
    const auto name = uniqueBlockName("small");
    SharedMemoryBlock tooSmall;
    // A 16-byte object under the same name makes the sync block impossible to map.
    tooSmall.openOrCreate(name, 16);
    ASSERT_NE(tooSmall.view(), nullptr);

    Vorn processor{name};
    EXPECT_FALSE(processor.syncManager.isMapped());
    processor.set("sync_enabled", 1.0f);
    // The switch still follows the parameter, but poll and publish leave the object's four int32
    // values at 0.
    EXPECT_TRUE(processor.syncManager.isSyncEnabled());
    processor.runBlock();
    processor.syncManager.poll();
    processor.set("attack", 300.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(loadRelaxed(reinterpret_cast<std::int32_t*>(tooSmall.view())[i]), 0);
    processor.set("sync_enabled", 0.0f);
    EXPECT_FALSE(processor.syncManager.isSyncEnabled());
}

// The real block names, so this takes the lock that keeps other tests of
// processors using them from running alongside.
TEST(ParametersSyncManager, AVornAndABaseReceiverNeverExchangeValues)
{
    // The default constructors use the real block names, so the two editions meet as they would in
    // a host; neither one takes the other's values.
    Vorn vorn;
    Base base;
    ASSERT_TRUE(vorn.syncManager.isMapped());
    ASSERT_TRUE(base.syncManager.isMapped());
    join(vorn);
    join(base);

    vorn.set("attack", 321.0f);
    base.runBlock();
    base.syncManager.poll();
    EXPECT_EQ(base.plain("attack"), 70.0f);

    base.set("attack", 123.0f);
    vorn.runBlock();
    vorn.syncManager.poll();
    EXPECT_EQ(vorn.plain("attack"), 321.0f);
}
