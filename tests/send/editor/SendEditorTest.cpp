/*
 * Checks the Send editor against an in-process processor: its fixed 800 by 600 size, the order,
 * names, bounds and styles of its children, how controls follow parameters, double-click defaults,
 * meter frames, the missing-background fallback, closing with the preset menu open, and the preset
 * box's folder. A fixture owns a processor and an editor built on it. processLevel runs one
 * constant block so the processor publishes its meter values, and the editor's refreshMeters pulls
 * them into the meter frames. Tests that need a real window first call showOnScreen and skip when
 * there is no display. The children table drives both the layout check and the parameter check.
 */
#include "PresetTestSupport.h"
#include "resources/SendVornResources.h"
#include "send/editor/TarnwickSendProcessorEditor.h"
#include "send/processor/TarnwickSendAudioProcessor.h"
#include "tests/support/EditorTestSupport.h"
#include "tests/support/MessagePump.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace tarnwick::vorn
{
namespace
{
using juce::Rectangle;
using juce::Slider;

using test::ChildSpec;

// Used as the style field of every row except the gate's, including the rows for meters, buttons
// and labels.
constexpr auto rotary = Slider::RotaryVerticalDrag;

// Every child in stacking order: meters, preset box, knobs, gate, toggles, labels.
const std::vector<ChildSpec> children{
    {"", {216, 157, 201, 135}, nullptr, rotary, 0, 0, ""},
    {"", {692, 333, 36, 200}, nullptr, rotary, 0, 0, ""},
    {"", {217, 112, 202, 24}, nullptr, rotary, 0, 0, ""},
    {"BigKnob", {38, 164, 107, 126}, "compThreshold", rotary, 65, 18, ""},
    {"BigKnob", {472, 164, 107, 126}, "compMakeup", rotary, 65, 18, " dB"},
    {"SmallKnob", {62, 370, 52, 72}, "lowShelfGain", rotary, 56, 18, " dB"},
    {"SmallKnob", {62, 474, 52, 72}, "lowShelfFreq", rotary, 56, 18, " Hz"},
    {"SmallKnob", {228, 370, 52, 72}, "peakGain", rotary, 56, 18, " dB"},
    {"SmallKnob", {228, 474, 52, 72}, "peakFreq", rotary, 56, 18, " Hz"},
    {"SmallKnob", {332, 474, 52, 72}, "peakQ", rotary, 56, 18, ""},
    {"SmallKnob", {502, 370, 52, 72}, "highShelfGain", rotary, 56, 18, " dB"},
    {"SmallKnob", {502, 474, 52, 72}, "highShelfFreq", rotary, 56, 18, " Hz"},
    {"SendKnob", {683, 250, 52, 72}, "bus", rotary, 52, 18, ""},
    {"Gate", {684, 333, 52, 216}, "gate", Slider::LinearVertical, 52, 16, " dB"},
    {"CompButton", {69, 119, 46, 30}, "compEnabled", rotary, 0, 0, ""},
    {"EqButton", {332, 332, 46, 30}, "eqEnabled", rotary, 0, 0, ""},
    {"PreProcessButton", {690, 133, 46, 30}, "preProcess", rotary, 0, 0, ""},
    {"SendBypassButton", {690, 183, 46, 30}, "sendBypass", rotary, 0, 0, ""},
    {"CompLimitSwitch", {159, 281, 29, 16}, "compLimit", rotary, 0, 0, ""},
    {"DirectionSwitch", {431, 337, 29, 16}, "compressorFirst", rotary, 0, 0, ""},
    {"", {720, 580, 72, 15}, nullptr, rotary, 0, 0, ""},
    {"", {533, 116, 80, 20}, nullptr, rotary, 0, 0, ""},
};

class SendEditorTest : public ::testing::Test
{
protected:
    // Declared before the editor, so it is built first and destroyed last, outliving the editor
    // that is constructed from it.
    TarnwickSendAudioProcessor processor;
    // Held by unique_ptr so a test can destroy the editor on its own while the processor lives on,
    // as the preset-menu test does.
    std::unique_ptr<TarnwickSendProcessorEditor> editor{
        std::make_unique<TarnwickSendProcessorEditor>(processor)};

    // Looks a parameter up by id in the processor's tree, and records a non-fatal failure tagged
    // with that id when there is none.
    juce::RangedAudioParameter& parameter(const char* id)
    {
        auto* p = processor.parameters.getParameter(id);
        EXPECT_NE(p, nullptr) << id;
        return *p;
    }

    /** Processes one block of a constant level, so the processor publishes its meters. */
    void processLevel(float level, bool compressorOn)
    {
        parameter("compEnabled").setValueNotifyingHost(compressorOn ? 1.0f : 0.0f);
        // Sets a stereo 48 kHz layout and prepares again on every call, before the single
        // 512-sample block below.
        processor.setPlayConfigDetails(2, 2, 48000.0, 512);
        processor.prepareToPlay(48000.0, 512);
        // Both channels hold the same constant, so the block's peak on each channel is exactly
        // level.
        juce::AudioBuffer<float> buffer(2, 512);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(c), level, 512);
        juce::MidiBuffer midi;
        processor.processBlock(buffer, midi);
    }

    // Returns false when there is no display; the callers skip in that case.
    bool putOnScreen() { return test::showOnScreen(*editor); }
};

TEST_F(SendEditorTest, ChildrenInStackingOrderWithNamesBoundsStylesAndValueBoxes)
{
    EXPECT_EQ(editor->getWidth(), 800);
    EXPECT_EQ(editor->getHeight(), 600);
    EXPECT_FALSE(editor->isResizable());
    test::expectChildren(*editor, children);
    // Asserted after the table check so that the index-based casts below cannot reach past the
    // last child.
    ASSERT_EQ(editor->getNumChildComponents(), (int) children.size());

    // Rows without a name are told apart by type: the first two are the meters, the third is the
    // preset box, and the last two are labels, the last of which is also a ClickableLabel.
    EXPECT_NE(dynamic_cast<VUMeter*>(editor->getChildComponent(0)), nullptr);
    EXPECT_NE(dynamic_cast<InputMeter*>(editor->getChildComponent(1)), nullptr);
    auto* box = dynamic_cast<juce::ComboBox*>(editor->getChildComponent(2));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getTextWhenNothingSelected(), "MENU");
    EXPECT_EQ(dynamic_cast<juce::Label*>(editor->getChildComponent(20))->getText(),
              "version V-3.0.1");
    EXPECT_EQ(dynamic_cast<juce::Label*>(editor->getChildComponent(21))->getText(), "Manual");
    EXPECT_NE(dynamic_cast<ClickableLabel*>(editor->getChildComponent(21)), nullptr);
}

TEST_F(SendEditorTest, ControlsFollowTheirParametersAndEditThemInsideGestures)
{
    test::expectControlsFollowParameters(*editor, processor.parameters, children);
}

TEST_F(SendEditorTest, DoubleClickReturnsToTheParametersDefault)
{
    struct Case
    {
        int child;
        double value;
    };
    // Children 3 to 13 are the knobs and the gate in table order, so each value is in that
    // parameter's own units: child 8 is peakFreq and returns to 1000 Hz, and child 13 is the gate,
    // which returns to -60 dB.
    const Case cases[] = {{3, 40.0}, {4, 0.0},  {5, 0.0},     {6, 100.0}, {7, 0.0},   {8, 1000.0},
                          {9, 0.7},  {10, 0.0}, {11, 8000.0}, {12, 0.0},  {13, -60.0}};
    for (const auto& c : cases)
    {
        auto* slider = dynamic_cast<Slider*>(editor->getChildComponent(c.child));
        ASSERT_NE(slider, nullptr);
        EXPECT_TRUE(slider->isDoubleClickReturnEnabled()) << c.child;
        EXPECT_NEAR(slider->getDoubleClickReturnValue(), c.value, 1e-4) << c.child;
    }
}

TEST_F(SendEditorTest, MetersShowThePublishedValues)
{
    if (!putOnScreen())
        GTEST_SKIP() << "needs a display";
    auto& vu = dynamic_cast<VUMeter&>(*editor->getChildComponent(0));
    auto& input = dynamic_cast<InputMeter&>(*editor->getChildComponent(1));

    struct Case
    {
        float level;
        int inputFrame;
    };
    // 10 to the power -1.5 is about 0.0316, or -30 dBFS; silence, that level and full scale must
    // put the input meter on frames 0, 64 and 128.
    for (const auto& c : {Case{0.0f, 0}, Case{std::pow(10.0f, -1.5f), 64}, Case{1.0f, 128}})
    {
        processLevel(c.level, false);
        editor->refreshMeters();
        EXPECT_EQ(input.getCurrentFrame(), c.inputFrame) << c.level;
        EXPECT_EQ(vu.getCurrentFrame(), VUMeter::lastFrame) << "compressor off shows no reduction";
    }

    // The assertion makes sure there is real reduction; otherwise the frame checks below could
    // pass on the idle last frame.
    processLevel(1.0f, true);
    ASSERT_GT(processor.getDisplayGainReductionDb(), 1.0f);
    // refreshMeters reports whether any frame changed, so it must be true here and false on the
    // repeated call below.
    EXPECT_TRUE(editor->refreshMeters());
    EXPECT_NE(vu.getCurrentFrame(), VUMeter::lastFrame);
    EXPECT_EQ(vu.getCurrentFrame(),
              VUMeter::frameForReduction(processor.getDisplayGainReductionDb()));

    EXPECT_FALSE(editor->refreshMeters()) << "an unchanged value changes no frame";

    // No block is processed after this, so turning the compressor switch off is enough by itself
    // to bring the VU meter back to its last frame.
    parameter("compEnabled").setValueNotifyingHost(0.0f);
    EXPECT_TRUE(editor->refreshMeters());
    EXPECT_EQ(vu.getCurrentFrame(), VUMeter::lastFrame);
}

TEST_F(SendEditorTest, AMissingBackgroundFillsWithTheFallbackColourAndIsLookedUpAgain)
{
    // The factory builds further editors on the same processor with a given resource table; the
    // background resource's name and the live editor are passed along to the helper.
    test::expectMissingBackgroundFallback(
        [&](const ResourceTable& table)
        { return std::make_unique<TarnwickSendProcessorEditor>(processor, table); },
        send::BinaryData::table, "sendbackgroundtwo_png", *editor);
}

TEST_F(SendEditorTest, ClosingWithThePresetMenuOpenClosesTheMenuFirst)
{
    if (!putOnScreen())
        GTEST_SKIP() << "needs a display";
    auto& box = dynamic_cast<juce::ComboBox&>(*editor->getChildComponent(2));
    // Gives the popup an item to show; the window count taken before showPopup lets the wait below
    // see the popup's own desktop window appear.
    box.addItem("Default", 1);
    auto& desktop = juce::Desktop::getInstance();
    const int windowsBefore = desktop.getNumComponents();
    box.showPopup();
    ASSERT_TRUE(
        test::pumpMessagesUntil([&] { return desktop.getNumComponents() > windowsBefore; }));
    ASSERT_TRUE(box.isPopupActive());

    // windowsBefore already counts the editor's window, so once the editor and its menu are both
    // gone the count ends one below it.
    editor.reset();
    EXPECT_TRUE(
        test::pumpMessagesUntil([&] { return desktop.getNumComponents() == windowsBefore - 1; }))
        << "the menu's window is gone with the editor's";
}

// Uses its own processor instead of the fixture's; the helper builds its editors through the
// lambda.
TEST(SendEditorPresets, TheBoxListsAndLoadsTheSendsOwnFolder)
{
    TarnwickSendAudioProcessor processor;
    test::expectEditorPresetBoxReadsItsFolder(
        [&] { return std::make_unique<TarnwickSendProcessorEditor>(processor); }, 2,
        processor.parameters, "TarnwickSend/Presets", "compThreshold", true);
}

TEST(SendEditorProcessor, HasAnEditor)
{
    TarnwickSendAudioProcessor processor;
    EXPECT_TRUE(processor.hasEditor());
    // createEditor returns a raw pointer that is wrapped at once; declared after the processor,
    // the editor is destroyed before it at the end of the scope.
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    EXPECT_NE(dynamic_cast<TarnwickSendProcessorEditor*>(editor.get()), nullptr);
}

} // namespace
} // namespace tarnwick::vorn
