/*
 * Tests the base send editor built over a real processor. It covers the fixed 333 x 600 layout and
 * how that layout responds to other sizes. It checks that the gate slider and bus selector stay in
 * step with the "gate" and "bus" parameters, that the input meter follows processed audio, and
 * that the background falls back when its image is absent. It also checks that choosing a bus
 * routes audio into that bus's slots. The fixture reaches children by index, so the tests depend
 * on the stacking order: selector, meter, gate, caption, version label.
 */
#include "BusReadback.h"
#include "resources/SendBaseResources.h"
#include "send-base/editor/TarnwickSendProcessorEditor.h"
#include "send-base/processor/TarnwickSendAudioProcessor.h"
#include "tests/support/EditorTestSupport.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ProcessorTestSupport.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace tarnwick::base
{
namespace
{
using juce::Rectangle;

class SendBaseEditorTest : public ::testing::Test
{
protected:
    TarnwickSendAudioProcessor processor;
    // Declared after processor, so the editor is built after it and destroyed before it.
    std::unique_ptr<TarnwickSendProcessorEditor> editor{
        std::make_unique<TarnwickSendProcessorEditor>(processor)};

    // Looks children up by position. The reference casts below throw std::bad_cast if that order
    // changes.
    juce::Component& child(int index) { return *editor->getChildComponent(index); }
    SendSelectorComponent& selector() { return dynamic_cast<SendSelectorComponent&>(child(0)); }
    juce::Slider& gate() { return dynamic_cast<juce::Slider&>(child(2)); }

    // Runs one 512-sample stereo block at 48 kHz, with every sample of both channels set to level.
    void processLevel(float level)
    {
        processor.setPlayConfigDetails(2, 2, 48000.0, 512);
        processor.prepareToPlay(48000.0, 512);
        juce::AudioBuffer<float> buffer(2, 512);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(c), level, 512);
        juce::MidiBuffer midi;
        processor.processBlock(buffer, midi);
    }
};

TEST_F(SendBaseEditorTest, ChildrenInStackingOrderAt333By600)
{
    EXPECT_EQ(editor->getWidth(), 333);
    EXPECT_EQ(editor->getHeight(), 600);
    EXPECT_FALSE(editor->isResizable());
    ASSERT_EQ(editor->getNumChildComponents(), 5);

    EXPECT_EQ(child(0).getBounds(), Rectangle<int>(42, 138, 249, 60));
    EXPECT_NE(dynamic_cast<InputMeter*>(&child(1)), nullptr);
    EXPECT_EQ(child(1).getBounds(), Rectangle<int>(145, 256, 40, 224));
    EXPECT_EQ(gate().getBounds(), Rectangle<int>(125, 256, 80, 240));
    EXPECT_EQ(gate().getName(), "Gate");
    EXPECT_EQ(gate().getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ(gate().getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_EQ(gate().getTextBoxWidth(), 70);
    EXPECT_EQ(gate().getTextBoxHeight(), 16);
    EXPECT_TRUE(gate().isTextBoxEditable());
    EXPECT_EQ(gate().getTextValueSuffix(), " dB");
    EXPECT_EQ(gate().findColour(juce::Slider::textBoxOutlineColourId).getARGB(), 0u);
    EXPECT_EQ(gate().findColour(juce::Slider::textBoxBackgroundColourId).getARGB(), 0xff1a1a1au);

    auto& caption = dynamic_cast<juce::Label&>(child(3));
    EXPECT_EQ(caption.getText(), "GATE");
    EXPECT_EQ(caption.getBounds(), Rectangle<int>(125, 500, 80, 20));
    auto& version = dynamic_cast<juce::Label&>(child(4));
    EXPECT_EQ(version.getText(), "version 3.0.1");
    EXPECT_EQ(version.getBounds(), Rectangle<int>(253, 580, 70, 15));

    // The meter lies exactly under the gate's 40-pixel track.
    const auto layout = gate().getLookAndFeel().getSliderLayout(gate());
    // The gate sits at (125, 256), so its track bounds must be (20, 0, 40, 224) to land on the
    // meter at (145, 256).
    EXPECT_EQ(layout.sliderBounds + gate().getPosition(), child(1).getBounds());
}

TEST_F(SendBaseEditorTest, TheSelectorStaysCentredAtOtherWidths)
{
    struct Case
    {
        int width, height, selectorX;
    };
    for (const auto& c :
         {Case{333, 600, 42}, Case{400, 600, 76}, Case{501, 700, 126}, Case{250, 500, 1}})
    {
        SCOPED_TRACE(c.width);
        editor->setSize(c.width, c.height);
        EXPECT_EQ(child(0).getBounds(), Rectangle<int>(c.selectorX, 138, 249, 60));
        EXPECT_EQ(child(1).getBounds(), Rectangle<int>(145, 256, 40, 224));
        EXPECT_EQ(gate().getBounds(), Rectangle<int>(125, 256, 80, 240));
        EXPECT_EQ(child(4).getBounds(), Rectangle<int>(c.width - 80, c.height - 20, 70, 15));
    }
}

TEST_F(SendBaseEditorTest, GateAndBusFollowTheirParametersAndEditThemInsideGestures)
{
    auto& gateParameter = *processor.parameters.getParameter("gate");
    // A change from the host side must reach the slider.
    gateParameter.setValueNotifyingHost(gateParameter.convertTo0to1(-30.0f));
    EXPECT_NEAR(gate().getValue(), -30.0, 1e-3);

    test::GestureRecorder recorder(gateParameter);
    // The drag must raise the gate, keep the slider and parameter equal, and wrap the change in
    // exactly one gesture.
    test::drag(gate(), -100);
    EXPECT_GT(gateParameter.convertFrom0to1(gateParameter.getValue()), -30.0f);
    EXPECT_NEAR(gate().getValue(), gateParameter.convertFrom0to1(gateParameter.getValue()), 1e-3);
    EXPECT_TRUE(recorder.changedInsideGesture);
    EXPECT_EQ(recorder.gestures, 1);

    gate().setValue(-12.0, juce::sendNotificationSync); // as a typed value arrives
    EXPECT_NEAR(gateParameter.convertFrom0to1(gateParameter.getValue()), -12.0f, 1e-3f);
    EXPECT_EQ(gate().getTextFromValue(gate().getValue()), "-12 dB");
    EXPECT_TRUE(gate().isDoubleClickReturnEnabled());
    EXPECT_NEAR(gate().getDoubleClickReturnValue(), -60.0, 1e-4);

    auto& bus = *processor.parameters.getParameter("bus");
    bus.setValueNotifyingHost(1.0f);
    // The normalised bus value steps by a third per button: 1.0 selects button 3, and clicking
    // button 1 must store 1/3.
    EXPECT_TRUE(test::pumpMessagesUntil([&] { return selector().getButton(3).getToggleState(); }));
    selector().getButton(1).triggerClick();
    EXPECT_TRUE(test::pumpMessagesUntil([&] { return bus.getValue() == 1.0f / 3.0f; }));
}

TEST_F(SendBaseEditorTest, TheInputMeterShowsTheProcessorsLevel)
{
    // Without a display the editor cannot be shown, and the test is skipped.
    if (!test::showOnScreen(*editor))
        GTEST_SKIP() << "needs a display";
    auto& meter = dynamic_cast<InputMeter&>(child(1));

    struct Case
    {
        float level;
        int frame;
    };
    // 10^-1.5 is -30 dB and lands on frame 64, half of 128. Silence gives frame 0 and full scale
    // gives 128.
    for (const auto& c : {Case{0.0f, 0}, Case{std::pow(10.0f, -1.5f), 64}, Case{1.0f, 128}})
    {
        SCOPED_TRACE(c.level);
        processLevel(c.level);
        editor->refreshMeters();
        EXPECT_EQ(meter.getCurrentFrame(), c.frame);
        // A second refresh with no new audio must return false.
        EXPECT_FALSE(editor->refreshMeters()) << "an unchanged level changes nothing";
    }
}

TEST_F(SendBaseEditorTest, AMissingBackgroundFillsWithTheFallbackColourAndIsLookedUpAgain)
{
    // Runs the shared check with a factory that builds the editor over any table, so the check can
    // supply a table without the background image.
    test::expectBackgroundOrFallback(
        send::BinaryData::table, "tarnwickSendBGv2_png",
        [&](const ResourceTable& table)
        { return std::make_unique<TarnwickSendProcessorEditor>(processor, table); });
}

TEST_F(SendBaseEditorTest, ClickingTheButtonLabelled4PublishesIntoSlots12To15)
{
    auto& bus = *processor.parameters.getParameter("bus");
    bus.setValueNotifyingHost(0.0f);
    ASSERT_EQ(selector().getLabel(3).getText(), "4");
    selector().getButton(3).triggerClick();
    ASSERT_TRUE(test::pumpMessagesUntil([&] { return bus.getValue() == 1.0f; }));

    test::FakePlayHead head;
    // The events are later looked up at this same position.
    head.position = test::freshTimeline();
    processor.setPlayHead(&head);
    processLevel(0.5f);
    // Clears the play head before head goes out of scope.
    processor.setPlayHead(nullptr);

    for (int slot = 0; slot < 16; ++slot)
    {
        SCOPED_TRACE(slot);
        const auto found = test::eventsAt(test::readSlot(slot), head.position);
        // The bus labelled "4" owns slots 12 to 15, four slots per bus. Each of those slots holds
        // one event with the 0.5 peak, and every other slot stays empty.
        if (slot >= 12)
        {
            ASSERT_EQ(found.size(), 1u);
            EXPECT_FLOAT_EQ(found[0].peak[0], 0.5f);
        }
        else
            EXPECT_TRUE(found.empty());
    }
}

TEST(SendBaseEditorProcessor, HasAnEditor)
{
    test::expectCreatesItsEditor<TarnwickSendAudioProcessor, TarnwickSendProcessorEditor>();
}

} // namespace
} // namespace tarnwick::base
