/*
 * Drives the bus selector components against a real processor's "bus" parameter and checks what a
 * host would see. HostView records every value the parameter reports and whether a gesture was
 * open at that moment, and ClickCounter counts button click messages. The fixture puts the
 * parameter back on its first choice and builds a 249-pixel-wide Send selector. Its helpers pump
 * the message loop until the four toggles show exactly one lit button, because updates coming from
 * parameter changes arrive as posted messages. The tests cover clicks, automation from another
 * thread, the order of posted updates, construction, teardown with an update pending, layout,
 * naming and an unknown parameter id.
 */
#include "send-base/selector/ChannelSelector.h"
#include "RealtimeGuard.h"
#include "send-base/processor/TarnwickSendAudioProcessor.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace tarnwick::base
{
namespace
{

/** What the host sees of a parameter: every value and every gesture. */
class HostView : public juce::AudioProcessorParameter::Listener
{
public:
    // Registers in the constructor and unregisters in the destructor, so it hears only changes
    // made while it exists; it must not outlive the parameter it holds by reference.
    explicit HostView(juce::AudioProcessorParameter& p) : parameter(p)
    {
        parameter.addListener(this);
    }
    ~HostView() override { parameter.removeListener(this); }

    // Stores each value next to the gesture state at that moment, so a test can check that every
    // value was set between a gesture's start and end.
    void parameterValueChanged(int, float value) override
    {
        values.push_back(value);
        insideGesture.push_back(open);
    }
    // Only gesture starts are counted; open follows the most recent start or end, so after a
    // complete gesture it is false again.
    void parameterGestureChanged(int, bool starting) override
    {
        open = starting;
        gestures += starting ? 1 : 0;
    }

    juce::AudioProcessorParameter& parameter;
    std::vector<float> values;
    std::vector<bool> insideGesture;
    bool open = false;
    int gestures = 0;
};

/** Counts click messages of the buttons, as the selector would receive them. */
struct ClickCounter : juce::Button::Listener
{
    void buttonClicked(juce::Button*) override { ++clicks; }
    int clicks = 0;
};

class ChannelSelectorTest : public ::testing::Test
{
protected:
    TarnwickSendAudioProcessor processor;
    // Bound once per test to the processor's parameter; the fixture relies on the id "bus"
    // existing, since the pointer is dereferenced unchecked.
    juce::RangedAudioParameter& bus{*processor.parameters.getParameter("bus")};
    std::unique_ptr<SendSelectorComponent> selector;

    void SetUp() override
    {
        // Normalised 0 is the first of the four choices, so every test begins with button 0 lit,
        // before the selector is made and reads it.
        bus.setValueNotifyingHost(0.0f);
        selector = std::make_unique<SendSelectorComponent>(processor.parameters, "bus");
        // 249 pixels is the width the column positions in the layout test are worked out for.
        selector->setBounds(0, 0, 249, 60);
    }

    std::vector<bool> toggles()
    {
        std::vector<bool> on;
        for (int i = 0; i < 4; ++i)
            on.push_back(selector->getButton(i).getToggleState());
        return on;
    }

    // For example, only(2) is {false, false, true, false}.
    static std::vector<bool> only(int index)
    {
        std::vector<bool> on(4, false);
        on[(size_t) index] = true;
        return on;
    }

    // Returns pumpMessagesUntil's result, so a test can assert on it rather than hang on a display
    // that never changes.
    bool showsOnly(int index)
    {
        return test::pumpMessagesUntil([&] { return toggles() == only(index); });
    }

    /** Lets every message already posted run. */
    static void settle()
    {
        // Pumps for about 200 ms and ignores the result, so that anything already queued gets to
        // run before the exact checks that follow.
        const auto end = juce::Time::getMillisecondCounter() + 200;
        test::pumpMessagesUntil([&] { return juce::Time::getMillisecondCounter() > end; });
    }
};

// From choice 0, a click on button 2 must produce two values, each inside its own gesture: first
// the old value 0 and then 2/3, which is index 2 over the three steps between four choices.
TEST_F(ChannelSelectorTest, ClickingAnotherButtonSetsTheOldChoiceThenTheNewOneEachInAGesture)
{
    ASSERT_EQ(toggles(), only(0));
    // Made after the SetUp reset, so the reset's value is not among the recorded ones.
    HostView host(bus);

    selector->getButton(2).triggerClick();
    // Waits for the two expected values, then settles so that any extra value arriving late would
    // show up in the exact comparison.
    ASSERT_TRUE(test::pumpMessagesUntil([&] { return host.values.size() >= 2; }));
    settle();

    EXPECT_EQ(host.values, (std::vector<float>{0.0f, 2.0f / 3.0f}));
    EXPECT_EQ(host.insideGesture, (std::vector<bool>{true, true}));
    EXPECT_EQ(host.gestures, 2);
    EXPECT_EQ(toggles(), only(2));
    EXPECT_EQ(selector->getCurrentIndex(), 2);
}

TEST_F(ChannelSelectorTest, ClickingTheLitButtonSetsTheSameValueAgainAndChangesNoButton)
{
    bus.setValueNotifyingHost(1.0f / 3.0f);
    ASSERT_TRUE(showsOnly(1));
    HostView host(bus);

    selector->getButton(1).triggerClick();
    // Waits until the single gesture has both started and ended.
    ASSERT_TRUE(test::pumpMessagesUntil([&] { return host.gestures == 1 && !host.open; }));
    settle();

    EXPECT_EQ(host.gestures, 1);
    // Compared within a tolerance because 1/3 is not exact as a float.
    EXPECT_NEAR(bus.getValue(), 1.0f / 3.0f, 1e-6f);
    EXPECT_EQ(toggles(), only(1));
}

TEST_F(ChannelSelectorTest, AutomationFromAnotherThreadReachesTheButtonsWithoutAllocatingOrLocking)
{
    // Listening on all four buttons: a count of 0 at the end shows that automation changed the
    // toggle states without producing any click messages.
    ClickCounter counter;
    for (int i = 0; i < 4; ++i)
        selector->getButton(i).addListener(&counter);

    // The listener's own work, on a thread of its own as a host's audio thread: the framework's
    // notification around it is not this component's to change.
    int allocations = -1, locks = -1;
    // Made before the guard starts, so the string's allocation is not counted.
    const juce::String id("bus");
    std::thread audio(
        [&]
        {
            // Normalised 1.0 is choice 3. It is set before the guard, so only the listener call
            // itself is measured.
            bus.setValue(1.0f);
            test::RealtimeGuard guard;
            selector->parameterChanged(id, 1.0f);
            // Both counters start at -1, so a thread body that never reached these lines fails the
            // checks.
            allocations = guard.allocations();
            locks = guard.locks();
        });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
    // The buttons change only once messages are pumped, which shows the listener posts the update
    // instead of touching the buttons on the calling thread.
    EXPECT_TRUE(showsOnly(3));

    // The whole path, as a host automates it from its audio thread.
    std::thread host([&] { bus.setValueNotifyingHost(1.0f / 3.0f); });
    host.join();
    EXPECT_TRUE(showsOnly(1));

    EXPECT_EQ(counter.clicks, 0);
    for (int i = 0; i < 4; ++i)
        selector->getButton(i).removeListener(&counter);
}

// The update a change on the message thread posts runs before anything posted after the
// change. The poll would show it too, up to a frame later: a message posted right behind the
// change sees the buttons before the poll could have run, in round after round.
TEST_F(ChannelSelectorTest, AChangeOnTheMessageThreadShowsAtTheNextMessage)
{
    // The order visits every choice and moves between both neighbouring and distant buttons.
    for (const int index : {2, 1, 3, 0, 2, 3, 1, 0})
    {
        SCOPED_TRACE(index);
        // convertTo0to1 maps an index to its normalised value; for example 2 becomes 2/3.
        bus.setValueNotifyingHost(bus.convertTo0to1((float) index));
        // On the message thread the index is already current when setValueNotifyingHost returns,
        // before any message runs.
        EXPECT_EQ(selector->getCurrentIndex(), index);
        std::optional<std::vector<bool>> shownBehindTheChange;
        // Posted after the change, so the message queue's order makes it run after the update the
        // change posted; it takes a snapshot of the toggles at that point.
        juce::MessageManager::callAsync([&] { shownBehindTheChange = toggles(); });
        ASSERT_TRUE(test::pumpMessagesUntil([&] { return shownBehindTheChange.has_value(); }));
        EXPECT_EQ(*shownBehindTheChange, only(index));
    }
}

TEST_F(ChannelSelectorTest, ASelectorMadeWhileItsParameterStandsAtTwoLightsButtonTwoAtOnce)
{
    bus.setValueNotifyingHost(2.0f / 3.0f);
    // Made on the stack with no messages pumped, so the lit button can only come from what the
    // constructor reads.
    SendSelectorComponent made(processor.parameters, "bus");
    EXPECT_EQ(made.getCurrentIndex(), 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(made.getButton(i).getToggleState(), i == 2) << i;
}

// Runs under valgrind (see CMakeLists.txt), which fails it on any touch of the freed selector
// or its buttons by an update still queued when it went.
TEST_F(ChannelSelectorTest, ASelectorDestroyedWithAnUpdatePendingLeavesNothingToRun)
{
    bus.setValueNotifyingHost(1.0f); // posts an update
    std::thread audio([&] { bus.setValueNotifyingHost(1.0f / 3.0f); });
    audio.join();
    // The selector is destroyed while the update posted by the other thread's change may still be
    // waiting in the queue.
    selector.reset();
    settle();
    // A further change after destruction, with the pending messages already run, must reach no
    // freed component either.
    bus.setValueNotifyingHost(0.0f);
    settle();
}

// Columns step by 61 pixels, a 57-pixel width plus a 4-pixel gap: 4 + 4 × 57 + 3 × 4 = 244,
// leaving 5 pixels on the right of 249. Labels span y 4 to 24 and buttons y 24 to 56, inside the
// 60-pixel height.
TEST_F(ChannelSelectorTest, ColumnsOf57PixelsAt4_65_126_187For249Pixels)
{
    const int xs[] = {4, 65, 126, 187};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(selector->getLabel(i).getBounds(), juce::Rectangle<int>(xs[i], 4, 57, 20));
        EXPECT_EQ(selector->getButton(i).getBounds(), juce::Rectangle<int>(xs[i], 24, 57, 32));
    }
}

TEST_F(ChannelSelectorTest, ButtonsAndLabelsOfBothSelectors)
{
    ReceiverSelectorComponent receiverSelector(processor.parameters, "bus");
    struct Case
    {
        ChannelSelectorComponent& selector;
        const char* prefix;
    };
    // Both selector types must have eight children: four buttons named with their prefix and a
    // 0-based index, such as "Send0", and four labels showing 1-based numbers "1" to "4".
    for (const auto& c : {Case{*selector, "Send"}, Case{receiverSelector, "Receiver"}})
    {
        ASSERT_EQ(c.selector.getNumChildComponents(), 8);
        for (int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(juce::String(c.prefix) + juce::String(i));
            auto& button = c.selector.getButton(i);
            EXPECT_EQ(button.getName(), c.prefix + juce::String(i));
            EXPECT_TRUE(button.getButtonText().isEmpty());
            EXPECT_TRUE(button.getClickingTogglesState());
            EXPECT_EQ(button.getRadioGroupId(), 1001);
            auto& label = c.selector.getLabel(i);
            EXPECT_EQ(label.getName(), "label" + juce::String(i));
            EXPECT_EQ(label.getText(), juce::String(i + 1));
            EXPECT_EQ(label.getJustificationType(), juce::Justification::centred);
        }
    }
}

TEST_F(ChannelSelectorTest, WithoutItsParameterNoButtonIsOnAndClicksChangeNothing)
{
    // The id names no parameter, so this selector is bound to nothing.
    SendSelectorComponent unbound(processor.parameters, "noSuchParameter");
    HostView host(bus);
    auto shown = [&]
    {
        std::vector<bool> on;
        for (int i = 0; i < 4; ++i)
            on.push_back(unbound.getButton(i).getToggleState());
        return on;
    };
    EXPECT_EQ(shown(), std::vector<bool>(4, false));

    // Neither a direct call with its own id nor a change to the real bus parameter lights a
    // button.
    unbound.parameterChanged("noSuchParameter", 1.0f);
    bus.setValueNotifyingHost(1.0f);
    settle();
    EXPECT_EQ(shown(), std::vector<bool>(4, false));

    // A click delivered straight to the listener must open no gesture and leave bus at 1.0.
    unbound.buttonClicked(&unbound.getButton(2));
    EXPECT_EQ(host.gestures, 0);
    EXPECT_EQ(bus.getValue(), 1.0f);
}

} // namespace
} // namespace tarnwick::base
