/*
 * Tests the base Receiver's editor against a live processor. It covers the fixed layout of the
 * children, each control bound to its parameter and editing it inside a host gesture, and the
 * lookahead box following whether audio runs. It also covers the meter and sync toggle updated by
 * refreshMeters, the fallback background, the threshold handle against the printed scale, and the
 * preset box and Save button. Children are reached by stacking index, so the children table and
 * the Child enum must stay in step with the order in which the editor adds them.
 */
#include "PresetTestSupport.h"
#include "receiver-base/editor/TarnwickReceiverProcessorEditor.h"
#include "receiver-base/processor/TarnwickReceiverAudioProcessor.h"
#include "resources/ReceiverBaseResources.h"
#include "send-base/processor/TarnwickSendAudioProcessor.h"
#include "send/widgets/FrameRules.h"
#include "tests/support/EditorTestSupport.h"
#include "tests/support/MessagePump.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tarnwick::base
{
namespace
{
using juce::Rectangle;
using juce::Slider;

// One expected child: its component name, its bounds in editor pixels, and optionally the
// parameter it drives and the text it shows.
struct ChildSpec
{
    const char* name;
    Rectangle<int> bounds;
    const char* parameter; // bound parameter, or null
    const char* text;      // label, button or box text, or null
};

// Every child in stacking order.
const std::vector<ChildSpec> children{
    {"", {36, 120, 250, 60}, "receiver", nullptr},
    {"", {708, 239, 250, 162}, nullptr, nullptr},
    {"", {400, 145, 150, 23}, nullptr, nullptr},
    {"", {559, 145, 50, 23}, nullptr, "Save"},
    {"Attack", {160, 208, 127, 127}, "attack", nullptr},
    {"Release", {160, 376, 127, 127}, "release", nullptr},
    {"Amount", {373, 223, 254, 254}, "amount", nullptr},
    {"Threshold", {40, 208, 80, 295}, "threshold", nullptr},
    {"", {160, 341, 127, 15}, nullptr, "ATTACK"},
    {"", {160, 509, 127, 15}, nullptr, "RELEASE"},
    {"", {373, 483, 254, 15}, nullptr, "AMOUNT"},
    {"", {40, 509, 80, 15}, nullptr, "THRESHOLD"},
    {"", {789, 126, 90, 15}, nullptr, "PARAMS SYNC"},
    {"", {780, 183, 104, 15}, nullptr, "LOOKAHEAD"},
    {"", {920, 580, 80, 15}, nullptr, "version 3.0.1"},
    {"", {918, 126, 80, 20}, nullptr, "Manual"},
    {"", {808, 464, 50, 46}, "bypass", "BYPASS"},
    {"Sync", {808, 135, 50, 46}, "sync_enabled", ""},
    {"Lookahead", {800, 200, 64, 18}, "lookahead", nullptr},
};

// Stacking indexes of the children the tests reach directly. Each must match its row in children;
// thresholdChild 7, for example, is the row named Threshold.
enum Child
{
    selectorChild = 0,
    meterChild = 1,
    presetBoxChild = 2,
    thresholdChild = 7,
    syncChild = 17,
    lookaheadChild = 18
};

class ReceiverBaseEditorTest : public ::testing::Test
{
protected:
    // Declared before editor, so the editor built over it is destroyed before the processor.
    TarnwickReceiverAudioProcessor processor;
    std::unique_ptr<TarnwickReceiverProcessorEditor> editor{
        std::make_unique<TarnwickReceiverProcessorEditor>(processor)};

    // index must be below the child count, since getChildComponent returns null past the end and
    // this dereferences the result.
    juce::Component& child(int index) { return *editor->getChildComponent(index); }
    // A reference dynamic_cast throws std::bad_cast if child 18 is not a ComboBox.
    juce::ComboBox& lookaheadBox() { return dynamic_cast<juce::ComboBox&>(child(lookaheadChild)); }
    // id must name a parameter in the layout, because getParameter returns null for an unknown id.
    juce::RangedAudioParameter& parameter(const char* id)
    {
        return *processor.parameters.getParameter(id);
    }

    // Both channels are refilled with level before every block, because processBlock writes its
    // output into the same buffer.
    void processBlocks(juce::AudioProcessor& p, float level, int blocks)
    {
        juce::AudioBuffer<float> buffer(2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill(buffer.getWritePointer(c), level, 512);
            p.processBlock(buffer, midi);
        }
    }

    // Two inputs and two outputs at 48 kHz with 512-sample blocks, matching the buffer that
    // processBlocks uses.
    static void prepare(juce::AudioProcessor& p)
    {
        p.setPlayConfigDetails(2, 2, 48000.0, 512);
        p.prepareToPlay(48000.0, 512);
    }
};

TEST_F(ReceiverBaseEditorTest, ChildrenInStackingOrderWithTheirBoundsAt1000By600)
{
    EXPECT_EQ(editor->getWidth(), 1000);
    EXPECT_EQ(editor->getHeight(), 600);
    EXPECT_FALSE(editor->isResizable());
    // Asserted before the loop, so indexing children cannot walk past the editor's last child.
    ASSERT_EQ(editor->getNumChildComponents(), (int) children.size());

    for (size_t i = 0; i < children.size(); ++i)
    {
        SCOPED_TRACE(i);
        const auto& spec = children[i];
        auto* c = editor->getChildComponent((int) i);
        EXPECT_EQ(c->getName(), spec.name);
        EXPECT_EQ(c->getBounds(), spec.bounds);
        // Text is compared only on labels and buttons. Rows with null text, such as the preset
        // box, are skipped.
        if (spec.text != nullptr)
        {
            if (auto* label = dynamic_cast<juce::Label*>(c))
            {
                EXPECT_EQ(label->getText(), spec.text);
            }
            else if (auto* button = dynamic_cast<juce::Button*>(c))
            {
                EXPECT_EQ(button->getButtonText(), spec.text);
            }
        }
        if (auto* slider = dynamic_cast<Slider*>(c))
        {
            // Threshold is the only vertical fader. Only Threshold and Amount carry the " dB"
            // suffix; every other slider has none.
            const bool threshold = juce::String(spec.name) == "Threshold";
            EXPECT_EQ(slider->getSliderStyle(),
                      threshold ? Slider::LinearVertical : Slider::RotaryHorizontalVerticalDrag);
            EXPECT_EQ(slider->getTextBoxWidth(), 70);
            EXPECT_EQ(slider->getTextBoxHeight(), 16);
            EXPECT_TRUE(slider->isTextBoxEditable());
            EXPECT_EQ(slider->getTextValueSuffix(),
                      threshold || juce::String(spec.name) == "Amount" ? " dB" : "");
        }
    }

    EXPECT_NE(dynamic_cast<ReceiverSelectorComponent*>(&child(selectorChild)), nullptr);
    EXPECT_NE(dynamic_cast<VUMeter*>(&child(meterChild)), nullptr);
    EXPECT_TRUE(child(meterChild).isOpaque());
    // Index 15 is the Manual label.
    EXPECT_NE(dynamic_cast<ClickableLabel*>(&child(15)), nullptr);

    auto& presets = dynamic_cast<juce::ComboBox&>(child(presetBoxChild));
    EXPECT_EQ(presets.getTextWhenNothingSelected(), "Select Preset");
    EXPECT_EQ(presets.getItemText(0), "Default");
    // Save Preset... must not appear among the items, because saving goes through the separate
    // Save button, child 3.
    for (int i = 0; i < presets.getNumItems(); ++i)
        EXPECT_NE(presets.getItemText(i), "Save Preset...");

    auto& box = lookaheadBox();
    // A property that was never set reads as a void var, which converts to false.
    EXPECT_TRUE((bool) box.getProperties()["tkCompactCombo"]);
    std::vector<juce::String> items;
    for (int i = 0; i < box.getNumItems(); ++i)
        items.push_back(box.getItemText(i) + "=" + juce::String(box.getItemId(i)));
    // Item ids follow list order from 1, so choice k is id k + 1. The asterisks are part of each
    // item's text.
    EXPECT_EQ(items, (std::vector<juce::String>{"OFF=1", "50 ms=2", "100 ms*=3", "200 ms*=4",
                                                "500 ms**=5", "1000 ms**=6"}));
}

TEST_F(ReceiverBaseEditorTest, ControlsFollowTheirParametersAndEditThemInsideGestures)
{
    for (size_t i = 0; i < children.size(); ++i)
    {
        const auto& spec = children[i];
        // The selector has a parameter but is tested separately after the loop, through its
        // buttons.
        if (spec.parameter == nullptr || i == selectorChild)
            continue;
        SCOPED_TRACE(spec.parameter);
        auto& p = parameter(spec.parameter);
        auto* c = editor->getChildComponent((int) i);

        if (auto* slider = dynamic_cast<Slider*>(c))
        {
            // After the parameter is set, the slider must show it in plain units, and a
            // double-click must return it to the parameter's default.
            p.setValueNotifyingHost(0.25f);
            EXPECT_NEAR(slider->getValue(), p.convertFrom0to1(p.getValue()), 1e-3);
            EXPECT_NEAR(slider->getDoubleClickReturnValue(), p.convertFrom0to1(p.getDefaultValue()),
                        1e-3);

            test::GestureRecorder recorder(p);
            const float before = p.getValue();
            // Dragging by -120 pixels must raise the value, within exactly one gesture and with
            // the change inside it.
            test::drag(*slider, -120);
            EXPECT_GT(p.getValue(), before);
            EXPECT_TRUE(recorder.changedInsideGesture);
            EXPECT_EQ(recorder.gestures, 1);
        }
        else if (auto* toggle = dynamic_cast<juce::ToggleButton*>(c))
        {
            p.setValueNotifyingHost(1.0f);
            EXPECT_TRUE(toggle->getToggleState());
            p.setValueNotifyingHost(0.0f);
            EXPECT_FALSE(toggle->getToggleState());

            test::GestureRecorder recorder(p);
            toggle->triggerClick();
            // The click reaches the parameter asynchronously, hence the pump. The parameter is put
            // back to 0 afterwards.
            EXPECT_TRUE(test::pumpMessagesUntil([&] { return p.getValue() == 1.0f; }));
            EXPECT_TRUE(recorder.changedInsideGesture);
            p.setValueNotifyingHost(0.0f);
        }
        else if (auto* box = dynamic_cast<juce::ComboBox*>(c))
        {
            // Choice index k is the box's item id k + 1; headings are not counted.
            p.setValueNotifyingHost(p.convertTo0to1(2.0f));
            // Choice index 2 is id 3, the third item, whose text is "100 ms*".
            EXPECT_EQ(box->getSelectedId(), 3);
            EXPECT_EQ(box->getText(), "100 ms*");

            test::GestureRecorder recorder(p);
            // Selecting id 5 synchronously must set choice 4, within a single gesture.
            box->setSelectedId(5, juce::sendNotificationSync);
            EXPECT_NEAR(p.convertFrom0to1(p.getValue()), 4.0f, 1e-4f);
            EXPECT_EQ(recorder.gestures, 1);
        }
        else
            ADD_FAILURE() << "no control";
    }

    auto& selector = dynamic_cast<ReceiverSelectorComponent&>(child(selectorChild));
    auto& receiver = parameter("receiver");
    // Normalised 1 is the top choice, which the selector shows on button 3. Clicking button 0 must
    // bring the parameter back to 0.
    receiver.setValueNotifyingHost(1.0f);
    EXPECT_TRUE(test::pumpMessagesUntil([&] { return selector.getButton(3).getToggleState(); }));
    selector.getButton(0).triggerClick();
    EXPECT_TRUE(test::pumpMessagesUntil([&] { return receiver.getValue() == 0.0f; }));
}

TEST_F(ReceiverBaseEditorTest, TheLookaheadBoxIsDisabledWhileAudioRuns)
{
    auto& box = lookaheadBox();
    EXPECT_TRUE(box.isEnabled()) << "no audio yet";
    EXPECT_EQ(box.getAlpha(), 1.0f);
    // 0xffffffff is opaque white.
    EXPECT_EQ(box.findColour(juce::ComboBox::textColourId).getARGB(), 0xffffffffu)
        << "no lookahead is always covered";

    // A single silent block is enough for the processor to report audio as running.
    prepare(processor);
    processBlocks(processor, 0.0f, 1);
    ASSERT_TRUE(processor.isAudioRunning());
    // refreshMeters returns whether anything it shows changed, so an immediate second call returns
    // false.
    EXPECT_TRUE(editor->refreshMeters());
    EXPECT_FALSE(box.isEnabled());
    EXPECT_FLOAT_EQ(box.getAlpha(), 0.4f);
    EXPECT_FALSE(editor->refreshMeters()) << "nothing changed since";

    // No further blocks are processed, so audio stops being reported as running. The loop keeps
    // calling refreshMeters until the box is enabled again or the 5000 limit passes.
    EXPECT_TRUE(test::pumpMessagesUntil(
        [&]
        {
            editor->refreshMeters();
            return box.isEnabled();
        },
        5000))
        << "enabled again once audio has stopped";
    EXPECT_EQ(box.getAlpha(), 1.0f);
}

TEST_F(ReceiverBaseEditorTest, BypassShowsNoReductionWhateverTheEnginePublished)
{
    if (!test::showOnScreen(*editor))
        GTEST_SKIP() << "needs a display";
    auto& meter = dynamic_cast<VUMeter&>(child(meterChild));

    // A Send of the same process triggers this Receiver (every Receiver hears every Send).
    TarnwickSendAudioProcessor send;
    // Both processors are prepared alike, so their blocks line up one for one.
    prepare(send);
    prepare(processor);
    // Normalised 0 puts the threshold at the bottom of its range.
    parameter("threshold").setValueNotifyingHost(0.0f);
    // Alternates one Send block at 0.9 with one Receiver block at 0.5, for at most 200 pairs,
    // until the engine publishes more than 3 dB of reduction.
    for (int block = 0; block < 200 && processor.getDuckingEngine().getMeterReductionDb() < 3.0f;
         ++block)
    {
        processBlocks(send, 0.9f, 1);
        processBlocks(processor, 0.5f, 1);
    }
    const float published = processor.getDuckingEngine().getMeterReductionDb();
    ASSERT_GT(published, 3.0f);

    editor->refreshMeters();
    // The meter must show the frame for the published value, and that frame must differ from the
    // zero-reduction frame, so that the bypass check below can fail.
    EXPECT_EQ(meter.getCurrentFrame(), VUMeter::frameForReduction(published));
    EXPECT_NE(meter.getCurrentFrame(), VUMeter::frameForReduction(0.0f));

    // No block runs after bypass, so the engine's published value is unchanged. Even so, the meter
    // must show the zero frame, and refreshMeters must report the change.
    parameter("bypass").setValueNotifyingHost(1.0f);
    EXPECT_TRUE(editor->refreshMeters());
    EXPECT_EQ(meter.getCurrentFrame(), VUMeter::frameForReduction(0.0f));
}

TEST_F(ReceiverBaseEditorTest, TheSyncToggleShowsWhetherItHasJoined)
{
    auto& sync = child(syncChild);
    // A missing property reads as false, so the toggle shows as not joined before any audio.
    EXPECT_FALSE((bool) sync.getProperties()["psyncJoined"]);

    // Sync is enabled before preparing. Joining completes asynchronously, hence the pump before
    // refreshMeters is called.
    parameter("sync_enabled").setValueNotifyingHost(1.0f);
    prepare(processor);
    processBlocks(processor, 0.0f, 1);
    ASSERT_TRUE(test::pumpMessagesUntil([&] { return processor.isSyncJoined(); }));
    EXPECT_TRUE(editor->refreshMeters());
    EXPECT_TRUE((bool) sync.getProperties()["psyncJoined"]);
}

TEST_F(ReceiverBaseEditorTest, AMissingBackgroundFillsWithTheFallbackColourAndIsLookedUpAgain)
{
    // The factory lets the helper build editors over resource tables of its own, each looked up
    // for the background named here.
    test::expectBackgroundOrFallback(
        receiver::BinaryData::table, "tarnwickBGv2_png",
        [&](const ResourceTable& table)
        { return std::make_unique<TarnwickReceiverProcessorEditor>(processor, table); });
}

/** Centres of the printed threshold marks, top to bottom, found as runs of ink rows in the
    background's column of labels beside the fader. */
std::vector<float> printedMarkCentres(const juce::Image& background)
{
    // Rows 200 to 520 are scanned. A row counts as ink when any pixel in columns 122 to 151 is
    // brighter than the pixel at column 156 by more than 0.15.
    std::vector<float> centres;
    int runStart = -1;
    for (int y = 200; y <= 520; ++y)
    {
        bool ink = false;
        for (int x = 122; x < 152 && !ink; ++x)
            ink = background.getPixelAt(x, y).getBrightness() >
                  background.getPixelAt(156, y).getBrightness() + 0.15f;
        if (ink && runStart < 0)
            runStart = y;
        if (!ink && runStart >= 0)
        {
            // The run covers rows runStart to y - 1, so rows 210 to 213 give a centre of 211.5. A
            // run still open at row 520 is not counted.
            centres.push_back((float) (runStart + y - 1) / 2.0f);
            runStart = -1;
        }
    }
    return centres;
}

/** Editor y of the threshold handle as drawn: the slider's track top from the framework's
    layout, plus the centre of the cap in the frame the look-and-feel shows, scaled as drawn. */
float handleY(juce::Slider& slider)
{
    // getSliderLayout gives the track's bounds inside the slider, which locate the frame on the
    // editor.
    const auto layout = slider.getLookAndFeel().getSliderLayout(slider);
    // Maps the slider's 0 to 1 position to the frame number whose image the look-and-feel draws at
    // that value.
    const int frame =
        frames::proportional((float) slider.valueToProportionOfLength(slider.getValue()));
    const auto image = test::decode(receiver::BinaryData::getNamedResource,
                                    test::frameName("threshold_", 4, frame).c_str());
    // The cap is the only opaque thing a quarter of the width right of the track.
    const int x = image.getWidth() * 3 / 4;
    float sum = 0.0f;
    int rows = 0;
    // The cap's centre is the mean row of the pixels in that column whose alpha is over 200.
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt(x, y).getAlpha() > 200)
        {
            sum += (float) y;
            ++rows;
        }
    EXPECT_GT(rows, 0);
    // The mean row is scaled from the image's height to 255 pixels, so row 50 in a 510-high image
    // gives 25. jmax keeps the division defined when no row was found.
    const auto capY = sum / (float) juce::jmax(1, rows) * 255.0f / (float) image.getHeight();
    return (float) (slider.getY() + layout.sliderBounds.getY()) + capY;
}

TEST_F(ReceiverBaseEditorTest, TheThresholdHandleReadsItsValueOnThePrintedScale)
{
    const auto background =
        test::decode(receiver::BinaryData::getNamedResource, "tarnwickBGv2_png");
    const auto marks = printedMarkCentres(background);
    ASSERT_EQ(marks.size(), 6u) << "marks 0, -10, ... -50";

    // The scale between two marks, read as the handle's value.
    auto read = [&](float y)
    {
        // Above the first mark reads 0 dB and below the last reads -50 dB. Between marks i - 1 and
        // i the reading interpolates 10 dB per gap, so halfway between marks 1 and 2 reads -15.
        if (y <= marks.front())
            return 0.0f;
        for (size_t i = 1; i < marks.size(); ++i)
            if (y <= marks[i])
                return -10.0f * ((float) (i - 1) + (y - marks[i - 1]) / (marks[i] - marks[i - 1]));
        return -50.0f;
    };

    auto& slider = dynamic_cast<Slider&>(child(thresholdChild));
    auto& threshold = parameter("threshold");
    struct Case
    {
        float set, shown; // the range ends at -50 dB
    };
    // -60 lies past the range's -50 dB end, so the handle must sit at -50. Each reading must be
    // within 1 dB.
    for (const auto& c : {Case{-60.0f, -50.0f}, Case{-35.0f, -35.0f}, Case{0.0f, 0.0f}})
    {
        SCOPED_TRACE(c.set);
        threshold.setValueNotifyingHost(threshold.convertTo0to1(c.set));
        EXPECT_NEAR(read(handleY(slider)), c.shown, 1.0f);
    }

    // The scale behind the fader (drawn 33 pixels below the track's top, 186 high) has its end
    // rungs level with the handle at either end of the range.
    const auto scale = test::decode(receiver::BinaryData::getNamedResource, "threshold_scale_png");
    std::vector<float> rungs;
    int runStart = -1;
    // y runs to getHeight inclusive, and that last step counts as no ink, so a run reaching the
    // image's bottom row is still closed and counted.
    for (int y = 0; y <= scale.getHeight(); ++y)
    {
        const bool ink = y < scale.getHeight() && scale.getPixelAt(1, y).getAlpha() > 200;
        if (ink && runStart < 0)
            runStart = y;
        if (!ink && runStart >= 0)
        {
            rungs.push_back((float) (runStart + y) / 2.0f);
            runStart = -1;
        }
    }
    ASSERT_EQ(rungs.size(), 21u);
    const auto trackTop =
        (float) (slider.getY() +
                 slider.getLookAndFeel().getSliderLayout(slider).sliderBounds.getY());
    auto drawn = [&](float imageY)
    { return trackTop + 33.0f + imageY * 186.0f / (float) scale.getHeight(); };
    // Normalised 1 is the top of the range and must meet the first rung; normalised 0 must meet
    // the last rung. Each must be within 1.5 pixels.
    threshold.setValueNotifyingHost(1.0f);
    EXPECT_NEAR(drawn(rungs.front()), handleY(slider), 1.5f);
    threshold.setValueNotifyingHost(0.0f);
    EXPECT_NEAR(drawn(rungs.back()), handleY(slider), 1.5f);
}

TEST(ReceiverBaseEditorPresets, TheBoxListsAndLoadsTheReceiversFolder)
{
    TarnwickReceiverAudioProcessor processor;
    // The helper gets the editor factory, the box's index, the parameters, the folder under
    // Documents, and threshold as the parameter whose value it checks.
    test::expectEditorPresetBoxReadsItsFolder(
        [&] { return std::make_unique<TarnwickReceiverProcessorEditor>(processor); },
        presetBoxChild, processor.parameters, "TarnwickReceive/Presets", "threshold", false);
}

TEST(ReceiverBaseEditorPresets, TheSaveButtonSavesIntoAnEmptyFolder)
{
    // Runs under a temporary home, so the Receive preset folder holds nothing and the box lists
    // only Default.
    const test::TemporaryHome home;
    const auto folder = home.home().getChildFile("Documents/TarnwickReceive/Presets");
    TarnwickReceiverAudioProcessor processor;
    TarnwickReceiverProcessorEditor editor(processor);

    auto& box = dynamic_cast<juce::ComboBox&>(*editor.getChildComponent(presetBoxChild));
    ASSERT_EQ(box.getNumItems(), 1);
    EXPECT_EQ(box.getItemText(0), "Default");

    std::vector<int> launches;
    // The launcher is replaced so that no dialog opens; it only records the flags each launch asks
    // for.
    editor.getPresetController().setChooserLauncher([&](juce::FileChooser&, int flags, auto)
                                                    { launches.push_back(flags); });
    // Child 3 is the Save button.
    dynamic_cast<juce::Button&>(*editor.getChildComponent(3)).triggerClick();
    ASSERT_TRUE(test::pumpMessagesUntil([&] { return !launches.empty(); }));
    EXPECT_EQ(launches, std::vector<int>{PresetBoxController::saveChooserFlags});

    auto& threshold = *processor.parameters.getParameter("threshold");
    threshold.setValueNotifyingHost(threshold.convertTo0to1(-20.0f));
    // The chooser's result is fed in directly, as if Mine.preset had been picked. The box then
    // lists it as item 2, shown without its extension.
    editor.getPresetController().handleSaveChooserResult(folder.getChildFile("Mine.preset"));
    ASSERT_EQ(box.getNumItems(), 2);
    EXPECT_EQ(box.getItemText(1), "Mine");

    // Threshold is reset to its default before id 2 is selected, so reading -20 afterwards shows
    // the preset was loaded.
    threshold.setValueNotifyingHost(threshold.getDefaultValue());
    box.setSelectedId(2, juce::sendNotificationSync);
    EXPECT_NEAR(threshold.convertFrom0to1(threshold.getValue()), -20.0f, 1e-3f);
}

TEST(ReceiverBaseEditorProcessor, HasAnEditor)
{
    test::expectCreatesItsEditor<TarnwickReceiverAudioProcessor, TarnwickReceiverProcessorEditor>();
}

} // namespace
} // namespace tarnwick::base
