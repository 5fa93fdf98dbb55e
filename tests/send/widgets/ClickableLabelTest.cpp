/*
 * Tests ClickableLabel's release handling. Each test calls mouseUp directly with an event built by
 * mouseUpAt, with no real mouse or window, and checks what the onClick action does.
 */
#include <gtest/gtest.h>

#include "send/widgets/ClickableLabel.h"

#include <memory>

namespace
{
using tarnwick::ClickableLabel;

// Sets both the event component and the originating component to `component`, so `position` is in
// the label's own coordinates. A position outside its size is still delivered to the label.
juce::MouseEvent mouseUpAt(juce::Component& component, juce::Point<float> position,
                           juce::ModifierKeys modifiers = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(
        juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1, false);
}

TEST(ClickableLabel, StartsWithoutNameTextOrAction)
{
    ClickableLabel label;
    EXPECT_TRUE(label.getName().isEmpty());
    EXPECT_TRUE(label.getText().isEmpty());
    EXPECT_FALSE(label.onClick);
}

TEST(ClickableLabel, ReleaseWithoutActionDoesNothing)
{
    ClickableLabel label;
    label.setSize(80, 20);
    label.setText("Manual", juce::dontSendNotification);
    EXPECT_NO_THROW(label.mouseUp(mouseUpAt(label, {10.0f, 10.0f})));
    EXPECT_FALSE(label.isBeingEdited());
}

TEST(ClickableLabel, EveryReleaseRunsTheAction)
{
    ClickableLabel label;
    label.setSize(80, 20);
    int clicks = 0;
    label.onClick = [&] { ++clicks; };

    label.mouseUp(mouseUpAt(label, {10.0f, 10.0f}));
    // This release lies outside the 80 by 20 bounds and uses the right button, yet it still
    // counts, so neither position nor button filters the action.
    label.mouseUp(mouseUpAt(label, {500.0f, -40.0f}, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(clicks, 2);
}

TEST(ClickableLabel, ActionMayDeleteTheLabel)
{
    auto label = std::make_unique<ClickableLabel>();
    int clicks = 0;
    label->onClick = [&]
    {
        label.reset();
        ++clicks;
    };

    // The pointer is kept because the action empties `label`. The call goes through it, and after
    // onClick returns the label no longer exists.
    auto* raw = label.get();
    raw->mouseUp(mouseUpAt(*raw, {1.0f, 1.0f}));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(label, nullptr);
}

} // namespace
