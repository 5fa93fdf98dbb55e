// The sequence lock on the sync block's change counter, on its own.
#include "SyncStress.h"

#include <gtest/gtest.h>
#include <limits>
#include <set>
#include <thread>

using namespace tarnwick;

namespace
{
using Block = VornSyncEdition::Block;
using Record = test::StressRecord;
using test::isConsistent;
using test::makeStressRecord;
} // namespace

TEST(ParamSyncBlock, EveryPublishLeavesANewEvenCounterThatIsNeverZero)
{
    // The bounds of std::int32_t, for the case where the counter wraps around instead of
    // overflowing.
    constexpr auto max = std::numeric_limits<std::int32_t>::max();
    constexpr auto min = std::numeric_limits<std::int32_t>::min();
    const struct
    {
        std::int32_t before, after;
    } cases[] = {{0, 2}, {2, 4}, {1000, 1002}, {max - 1, min}, {-2, 2}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.before);
        Block block{};
        block.changeCounter = c.before;
        // publish gives back the new counter, or an empty optional when it could not publish.
        const auto published = paramSync::publish(block, makeStressRecord(77, 5));
        ASSERT_TRUE(published.has_value());
        EXPECT_EQ(*published, c.after);

        std::int32_t counter = 0;
        Record copy;
        // read fills both the counter it saw and a copy of the record, and reports complete only
        // when the copy is whole.
        ASSERT_EQ(paramSync::read(block, counter, copy), paramSync::ReadResult::complete);
        EXPECT_EQ(counter, c.after);
        EXPECT_EQ(copy.writerToken, 77u);
        EXPECT_TRUE(isConsistent(copy));
    }
}

// An odd counter marks a writer's claim. Here 7 stands for a writer that stored one value and
// never released.
TEST(ParamSyncBlock, AClaimedBlockIsNeitherReadNorWrittenUntilItsStaleClaimIsVoided)
{
    // A writer claimed the block and stored part of its publish, then died.
    Block block{};
    block.changeCounter = 7;
    block.values[0] = 123.0f;
    block.publisherActiveMs = 1000;

    std::int32_t counter = 0;
    Record copy;
    // read reports inProgress and still hands back the odd counter, which is the value a later
    // voidClaim must match.
    EXPECT_EQ(paramSync::read(block, counter, copy), paramSync::ReadResult::inProgress);
    EXPECT_EQ(counter, 7);
    EXPECT_FALSE(paramSync::publish(block, makeStressRecord(5, 1)).has_value());
    EXPECT_EQ(block.changeCounter, 7);
    EXPECT_EQ(block.values[1], 0.0f) << "a writer stored into a claimed block";

    // Only the claim that was watched can be voided, and only once.
    EXPECT_FALSE(paramSync::voidClaim(block, 5, 9, 1).has_value());
    EXPECT_FALSE(paramSync::voidClaim(block, 8, 9, 1).has_value());
    // The claim can be voided only when the counter still holds the watched odd value. 5 and 8 are
    // refused, 7 succeeds and gives 10, and a second void with 7 fails because the counter has
    // moved on.
    const auto voided = paramSync::voidClaim(block, 7, 9, 4242);
    ASSERT_TRUE(voided.has_value());
    EXPECT_EQ(*voided, 10);
    EXPECT_FALSE(paramSync::voidClaim(block, 7, 9, 4242).has_value());

    ASSERT_EQ(paramSync::read(block, counter, copy), paramSync::ReadResult::complete);
    EXPECT_EQ(counter, 10);
    // The voided record carries no publisher activity, which the manager never applies.
    EXPECT_EQ(copy.publisherActiveMs, 0) << "a voided publish must be one no reader applies";
    EXPECT_EQ(copy.writerToken, 9u);

    // Publishing works again after the void, taking the counter from 10 to 12.
    EXPECT_EQ(paramSync::publish(block, makeStressRecord(5, 1)), std::optional<std::int32_t>(12));
}

// Run under ThreadSanitizer too: every access to the block is atomic, so a
// report there means a field escaped the protocol.
TEST(ParamSyncBlock, TwoWritersAndAReaderNeverSeeAMixOfTwoPublishes)
{
    Block block{};
    std::atomic<bool> go{false}, stop{false};
    std::atomic<long long> published{0};
    long long complete = 0, mixed = 0;
    std::set<std::uint32_t> writersSeen;

    auto writer = [&](std::uint32_t token)
    {
        // Both writers and the reader wait on go so that they start together.
        while (!go.load())
            std::this_thread::yield();
        for (std::int64_t sequence = 1; !stop.load(); ++sequence)
            if (paramSync::publish(block, makeStressRecord(token, sequence)))
                ++published;
    };
    std::thread first(writer, 0x1111u), second(writer, 0x2222u);
    std::thread reader(
        [&]
        {
            while (!go.load())
                std::this_thread::yield();
            Record copy;
            std::int32_t counter = 0;
            while (!stop.load())
            {
                // Odd-counter reads and the untouched block at counter 0 are skipped; only whole
                // copies are counted and checked.
                if (paramSync::read(block, counter, copy) != paramSync::ReadResult::complete ||
                    counter == 0)
                    continue;
                ++complete;
                mixed += isConsistent(copy) ? 0 : 1;
                writersSeen.insert(copy.writerToken);
            }
        });
    go = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop = true;
    first.join();
    second.join();
    reader.join();

    EXPECT_EQ(mixed, 0);
    EXPECT_GT(complete, 1000);
    EXPECT_EQ(writersSeen, (std::set<std::uint32_t>{0x1111u, 0x2222u}));
    // The counter starts at 0 and each successful publish adds exactly 2.
    EXPECT_EQ(block.changeCounter, 2 * published.load()) << "a release was lost or doubled";
}
