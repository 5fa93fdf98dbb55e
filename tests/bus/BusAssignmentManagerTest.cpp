/*
 * Tests how BusAssignmentManager hands each new instance its default channel from a shared
 * counter. It covers round-robin wrapping, user choices moving the counter, corrupt or
 * out-of-range counter values, separate counters per suffix, restarting once every instance is
 * gone, and running unmapped. A fake four-choice parameter records every host call.
 */
#include "bus/BusAssignmentManager.h"
#include "BusTestSupport.h"
#include "bus/SharedAtomics.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace tarnwick;

namespace
{
// Stands in for a four-item choice parameter; records what the host was told.
struct FakeChoice
{
    // The choice index as a four-item parameter would hold it.
    int index = 0;
    std::vector<std::string> calls;

    void beginChangeGesture() { calls.push_back("begin"); }
    void endChangeGesture() { calls.push_back("end"); }
    void setValueNotifyingHost(float v)
    {
        calls.push_back("set " + std::to_string(v));
        // Maps a normalised value back to its index: 1/3 gives round(1.0) = 1.
        index = (int) std::lround(v * 3.0f);
    }
    int getIndex() const { return index; }
};

class AssignmentTest : public ::testing::Test
{
protected:
    std::string suffix = test::uniqueSuffix("assign");
    std::vector<std::unique_ptr<BusAssignmentManager>> instances;

    // Each call adds a manager that stays alive in instances, so the shared counter keeps
    // advancing. It returns the default that manager picked.
    int newInstanceChoice()
    {
        instances.push_back(std::make_unique<BusAssignmentManager>(suffix));
        FakeChoice choice;
        instances.back()->takeDefaultChoice(choice);
        return choice.index;
    }
};
} // namespace

TEST_F(AssignmentTest, NewInstancesTakeChannelsRoundRobin)
{
    std::vector<int> taken;
    for (int i = 0; i < 6; ++i)
        taken.push_back(newInstanceChoice());
    // Six instances over four channels wrap after the fourth.
    EXPECT_EQ(taken, (std::vector<int>{0, 1, 2, 3, 0, 1}));
}

TEST_F(AssignmentTest, DefaultIsSetInsideOneChangeGesture)
{
    newInstanceChoice();
    instances.push_back(std::make_unique<BusAssignmentManager>(suffix));
    FakeChoice choice;
    instances.back()->takeDefaultChoice(choice);
    // The default must reach the host as one begin, set, end sequence, with the value normalised
    // as index / 3.
    EXPECT_EQ(choice.calls,
              (std::vector<std::string>{"begin", "set " + std::to_string(1.0f / 3.0f), "end"}));
    EXPECT_EQ(instances.back()->assignedIndex(), 2);
}

TEST_F(AssignmentTest, UserChoiceMovesCounterToTheNextChannel)
{
    newInstanceChoice();
    FakeChoice picked;
    picked.index = 2;
    // Noting choice 2 makes the next new instance take 3. Noting 3 then wraps the next one to 0.
    instances.back()->noteChoice(picked);
    EXPECT_EQ(newInstanceChoice(), 3);

    picked.index = 3;
    instances.back()->noteChoice(picked);
    EXPECT_EQ(newInstanceChoice(), 0);
}

TEST_F(AssignmentTest, CounterLeftAtFourOrCorruptIsHandled)
{
    // Keeps one manager on the suffix for the whole test, so the counter stays in place while the
    // others come and go.
    BusAssignmentManager observer(suffix);
    SharedMemoryBlock raw;
    raw.openOrCreate(suffix, 4);
    // Views the same four-byte shared block as the counter itself, so the test can plant values.
    auto& counter = *reinterpret_cast<std::int32_t*>(raw.view());

    // A stored 4 must give channel 0 and leave the counter written back as 0.
    storeRelaxed(counter, 4); // a concurrent constructor had not wrapped it yet
    EXPECT_EQ(newInstanceChoice(), 0);
    EXPECT_EQ(loadRelaxed(counter), 0);

    storeRelaxed(counter, -3);
    FakeChoice untouched;
    BusAssignmentManager corrupt(suffix);
    // A negative counter yields no default at all, not even an empty gesture.
    corrupt.takeDefaultChoice(untouched);
    EXPECT_TRUE(untouched.calls.empty());
}

TEST_F(AssignmentTest, SendAndReceiverCountersAreIndependent)
{
    // A different suffix means a different counter, so three Sends do not shift the first Receiver
    // off channel 0.
    const auto other = suffix + "_receivers";
    for (int i = 0; i < 3; ++i)
        newInstanceChoice();
    BusAssignmentManager receiver(other);
    FakeChoice choice;
    receiver.takeDefaultChoice(choice);
    EXPECT_EQ(choice.index, 0);
}

TEST_F(AssignmentTest, CounterStartsOverOnceLastInstanceIsGone)
{
    newInstanceChoice();
    newInstanceChoice();
    instances.clear();
    // With every manager destroyed, the next one starts again at channel 0.
    EXPECT_EQ(newInstanceChoice(), 0);
}

TEST(AssignmentUnmapped, NoCounterMeansNoDefault)
{
    const auto suffix = test::uniqueSuffix("tiny");
    SharedMemoryBlock squatter;
    // A two-byte object already holds the suffix, too small for the counter. The manager stays
    // unmapped, and both calls leave the choice untouched.
    squatter.openOrCreate(suffix, 2);
    BusAssignmentManager manager(suffix);
    EXPECT_FALSE(manager.isMapped());
    FakeChoice choice;
    manager.takeDefaultChoice(choice);
    manager.noteChoice(choice);
    EXPECT_TRUE(choice.calls.empty());
}
