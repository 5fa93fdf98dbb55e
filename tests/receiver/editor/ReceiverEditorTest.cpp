// The Receiver VORN editor in-process, on a real processor that maps the real level bus and
// sync block. Tests that put the editor on screen need a display (scripts/test.sh runs the
// suite under Xvfb) and skip without one.
#include "PresetTestSupport.h"
#include "RealtimeGuard.h"
#include "bus/BusRegistration.h"
#include "bus/SharedAudioBus.h"
#include "receiver/editor/TarnwickReceiverProcessorEditor.h"
#include "receiver/processor/TarnwickReceiverAudioProcessor.h"
#include "resources/ReceiverVornResources.h"
#include "tests/support/EditorTestSupport.h"
#include "tests/support/MessagePump.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace tarnwick::vorn
{
namespace
{
using juce::Rectangle;
using juce::Slider;
using test::pumpMessagesUntil;

using test::ChildSpec;

// The style stored for each spec. Entries with no value box, such as buttons and meters, still
// carry it with zero box sizes.
constexpr auto rotary = Slider::RotaryVerticalDrag;

// Every child in stacking order: meters, preset box, knobs, threshold over the side-chain
// meter, toggles, lookahead box, labels.
const std::vector<ChildSpec> children{
    {"", {379, 183, 201, 135}, nullptr, rotary, 0, 0, ""},
    {"", {69, 329, 36, 200}, nullptr, rotary, 0, 0, ""},
    {"", {379, 115, 202, 24}, nullptr, rotary, 0, 0, ""},
    {"BigKnob", {622, 187, 107, 126}, "amount", rotary, 65, 18, " dB"},
    {"SmallKnob", {249, 154, 52, 72}, "attack", rotary, 56, 18, " ms"},
    {"SmallKnob", {249, 259, 52, 72}, "release", rotary, 56, 18, " ms"},
    {"ReceiveKnob", {63, 248, 52, 72}, "receiver", rotary, 52, 18, ""},
    {"CarveKnob", {248, 482, 52, 72}, "carve_freq", rotary, 52, 18, ""},
    {"CarveKnob", {453, 482, 52, 72}, "carve_depth", rotary, 52, 18, ""},
    {"CarveKnob", {646, 482, 52, 72}, "carve_width", rotary, 52, 18, ""},
    {"Threshold", {69, 329, 36, 216}, "threshold", Slider::LinearVertical, 52, 16, " dB"},
    {"SyncButton", {67, 130, 46, 30}, "sync_enabled", rotary, 0, 0, ""},
    {"BypassButton", {67, 183, 46, 30}, "bypass", rotary, 0, 0, ""},
    {"CarveButton", {456, 387, 46, 30}, "eq_carve", rotary, 0, 0, ""},
    {"MeterSwitch", {465, 329, 29, 16}, "meter_source", rotary, 0, 0, ""},
    {"Lookahead", {644, 140, 64, 18}, "lookahead", rotary, 0, 0, ""},
    {"", {720, 580, 72, 15}, nullptr, rotary, 0, 0, ""},
    {"", {718, 131, 80, 20}, nullptr, rotary, 0, 0, ""},
};
// Indexes into the children list above; each value must match that child's place in the stacking
// order.
enum Child
{
    vuMeterChild = 0,
    sidechainMeterChild = 1,
    presetBoxChild = 2,
    syncChild = 11,
    lookaheadChild = 15,
};

/** Says what a host's play head says: a playing or stopped transport, or nothing at all. */
struct TestPlayHead : juce::AudioPlayHead
{
    enum class Transport
    {
        playing,
        stopped,
        unknown
    };
    Transport transport = Transport::playing;
    juce::int64 position = 0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        // An empty result stands for a host that gives no transport information at all.
        if (transport == Transport::unknown)
            return {};
        PositionInfo info;
        // The position only moves when processBlock advances it, which happens while playing.
        info.setTimeInSamples(position);
        info.setIsPlaying(transport == Transport::playing);
        return info;
    }
};

// The block size the processor is prepared with and that every test block uses.
constexpr int blockSize = 512;
// Past the idle time after which audio counts as stopped, with room for a loaded machine.
constexpr int activityTimeoutMs = 5000;

class ReceiverEditorTest : public ::testing::Test
{
protected:
    ReceiverEditorTest()
    {
        // The play head is attached before prepareToPlay, so the first block already sees it.
        processor.setPlayHead(&playHead);
        processor.setPlayConfigDetails(2, 2, 48000.0, blockSize);
        processor.prepareToPlay(48000.0, blockSize);
        setPlain("receiver", 0.0f); // reads slots 0, 4, 8, 12: bus 0 writes slot 0
    }
    // The editor is destroyed first, while the processor and bus it reads still exist.
    ~ReceiverEditorTest() override { editor.reset(); }

    juce::RangedAudioParameter& parameter(const char* id)
    {
        auto* p = processor.parameters.getParameter(id);
        EXPECT_NE(p, nullptr) << id;
        return *p;
    }
    void setPlain(const char* id, float plain)
    {
        auto& p = parameter(id);
        // The value goes through the normalised range with host notification, as host automation
        // would, so the editor's attachments see it.
        p.setValueNotifyingHost(p.convertTo0to1(plain));
    }

    /** One block of audio; with a level, a Send on bus 0 published it for the block first. */
    void processBlock(float sendLevel = -1.0f)
    {
        // A negative level means no Send published anything for this block. Otherwise the event is
        // stamped at the current play-head position and spans this block.
        if (sendLevel >= 0.0f)
            bus.publishLevelEvent(0, playHead.position, blockSize, sendLevel, sendLevel);
        juce::AudioBuffer<float> buffer(2, blockSize);
        // The input is a constant 0.25 on both channels, so there is audio for the ducking to act
        // on.
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(c), 0.25f, blockSize);
        juce::MidiBuffer midi;
        processor.processBlock(buffer, midi);
        // A stopped or unknown transport does not advance, as with a host whose transport stands
        // still.
        if (playHead.transport == TestPlayHead::Transport::playing)
            playHead.position += blockSize;
    }

    // The new editor is built before the old one is destroyed, so it reads the processor's state
    // as it is at this point.
    void openEditor() { editor = std::make_unique<TarnwickReceiverProcessorEditor>(processor); }

    bool putOnScreen() { return test::showOnScreen(*editor); }

    template <typename T> T& child(int index)
    {
        // dynamic_cast to a reference throws std::bad_cast if the child has another type, so a
        // misordered child fails the test.
        return dynamic_cast<T&>(*editor->getChildComponent(index));
    }
    juce::ComboBox& lookaheadBox() { return child<juce::ComboBox>(lookaheadChild); }

    bool lookaheadEnabled()
    {
        auto& box = lookaheadBox();
        // A disabled box is drawn at 0.4 alpha and an enabled one at full alpha; every query
        // checks that the two agree.
        EXPECT_EQ(box.getAlpha(), box.isEnabled() ? 1.0f : 0.4f);
        return box.isEnabled();
    }
    /** Refreshes as the display would until the box is enabled again. */
    bool refreshUntilLookaheadEnabled()
    {
        // Returns false if the box is still disabled after activityTimeoutMs of pumping and
        // refreshing.
        return pumpMessagesUntil(
            [&]
            {
                editor->refreshMeters();
                return lookaheadBox().isEnabled();
            },
            activityTimeoutMs);
    }

    // Constructed before the processor because it is declared first; it publishes on the same
    // level bus the processor reads.
    SharedAudioBus bus; // the Sends' side of the level bus
    TestPlayHead playHead;
    TarnwickReceiverAudioProcessor processor;
    // Built here, so every test starts with an editor already open on a processor that has never
    // run.
    std::unique_ptr<TarnwickReceiverProcessorEditor> editor{
        std::make_unique<TarnwickReceiverProcessorEditor>(processor)};
};

TEST_F(ReceiverEditorTest, ChildrenInStackingOrderWithNamesBoundsStylesAndValueBoxes)
{
    EXPECT_EQ(editor->getWidth(), 800);
    EXPECT_EQ(editor->getHeight(), 600);
    EXPECT_FALSE(editor->isResizable());
    test::expectChildren(*editor, children);
    // This is an ASSERT, so the index-based casts below never run on a short child list.
    ASSERT_EQ(editor->getNumChildComponents(), (int) children.size());

    EXPECT_NE(dynamic_cast<VUMeter*>(editor->getChildComponent(vuMeterChild)), nullptr);
    EXPECT_TRUE(editor->getChildComponent(vuMeterChild)->isOpaque());
    EXPECT_NE(dynamic_cast<SidechainMeter*>(editor->getChildComponent(sidechainMeterChild)),
              nullptr);
    EXPECT_EQ(child<juce::ComboBox>(presetBoxChild).getTextWhenNothingSelected(), "MENU");
    EXPECT_TRUE((bool) lookaheadBox().getProperties()["tkCompactCombo"]);
    EXPECT_FALSE((bool) child<juce::ComboBox>(presetBoxChild).getProperties()["tkCompactCombo"]);
    EXPECT_EQ(child<juce::Label>(16).getText(), "version V-3.0.1");
    EXPECT_EQ(child<juce::Label>(17).getText(), "Manual");
    EXPECT_NE(dynamic_cast<ClickableLabel*>(editor->getChildComponent(17)), nullptr);
}

// The lookahead box's attachment has a test of its own.
TEST_F(ReceiverEditorTest, ControlsFollowTheirParametersAndEditThemInsideGestures)
{
    auto withoutLookahead = children;
    // The copy drops the lookahead parameter so that the generic check skips the combo box.
    withoutLookahead[lookaheadChild].parameter = nullptr;
    test::expectControlsFollowParameters(*editor, processor.parameters, withoutLookahead);
}

TEST_F(ReceiverEditorTest, ValueBoxesShowAndTakeTheParametersText)
{
    auto& receive = child<Slider>(6);
    setPlain("receiver", 2.0f);
    // Receiver choice 2 is shown as "Recv  3": the box counts from one.
    EXPECT_EQ(receive.getTextFromValue(receive.getValue()), "Recv  3");

    auto& attack = child<Slider>(4);
    setPlain("attack", 70.0f);
    EXPECT_EQ(attack.getTextFromValue(attack.getValue()),
              parameter("attack").getCurrentValueAsText() + " ms");

    // Typed into the boxes: converted by the parameter, the carve frequency with its "k" rule.
    auto& carveFreq = child<Slider>(7);
    // "3.5k" is read as 3500 Hz. The 1 Hz tolerance allows for the round trip through the
    // normalised range.
    carveFreq.setValue(carveFreq.getValueFromText("3.5k"), juce::sendNotificationSync);
    EXPECT_NEAR(parameter("carve_freq").convertFrom0to1(parameter("carve_freq").getValue()),
                3500.0f, 1.0f);
    auto& amount = child<Slider>(3);
    // The " dB" suffix is removed before the number is converted.
    amount.setValue(amount.getValueFromText("9 dB"), juce::sendNotificationSync);
    EXPECT_NEAR(parameter("amount").convertFrom0to1(parameter("amount").getValue()), 9.0f, 1e-3);
}

TEST_F(ReceiverEditorTest, LookaheadBoxMapsChoiceKToItemKPlusOneAndSkipsItsHeadings)
{
    auto& box = lookaheadBox();
    struct Entry
    {
        const char* text;
        bool heading;
    };
    const Entry entries[] = {
        {"OFF", false},      {"50 ms", false},    {"Light scrubbing lag*", true},
        {"100 ms*", false},  {"200 ms*", false},  {"Heavy scrubbing lag**", true},
        {"500 ms**", false}, {"1000 ms**", false}};
    std::vector<std::pair<juce::String, int>> shown;
    // Walks the whole root menu. Headings are recorded with id 0, and items must be numbered 1 to
    // 6 in order, skipping the headings.
    for (juce::PopupMenu::MenuItemIterator it(*box.getRootMenu()); it.next();)
        shown.emplace_back(it.getItem().text,
                           it.getItem().isSectionHeader ? 0 : it.getItem().itemID);
    ASSERT_EQ(shown.size(), std::size(entries));
    int id = 0;
    for (size_t i = 0; i < shown.size(); ++i)
    {
        EXPECT_EQ(shown[i].first, entries[i].text);
        EXPECT_EQ(shown[i].second, entries[i].heading ? 0 : ++id) << entries[i].text;
    }
    EXPECT_EQ(box.getNumItems(), 6) << "headings are not items";

    // From the host: choice k shows item k + 1 and the box's own text.
    const juce::String texts[] = {"OFF", "50 ms", "100 ms*", "200 ms*", "500 ms**", "1000 ms**"};
    auto& lookahead = parameter("lookahead");
    // The mixed order means every step changes the selection.
    for (int k : {5, 0, 3, 1, 4, 2})
    {
        lookahead.setValueNotifyingHost(lookahead.convertTo0to1((float) k));
        EXPECT_EQ(box.getSelectedId(), k + 1);
        EXPECT_EQ(box.getText(), texts[k]);
    }

    // From the box: "200 ms*" writes choice 3 as one gesture.
    test::GestureRecorder recorder(lookahead);
    // Item 4 is "200 ms*", which is choice 3.
    box.setSelectedId(4, juce::sendNotificationSync);
    EXPECT_EQ(lookahead.convertFrom0to1(lookahead.getValue()), 3.0f);
    EXPECT_EQ(processor.getLookaheadMs(), 200);
    // The change must come as exactly one gesture, with the value set inside it.
    EXPECT_EQ(recorder.gestures, 1);
    EXPECT_TRUE(recorder.changedInsideGesture);
}

TEST_F(ReceiverEditorTest, LookaheadBoxIsEnabledWhileAudioIsNotRunning)
{
    EXPECT_TRUE(lookaheadEnabled()) << "a processor that never ran";

    // Opened while the host plays: disabled at construction.
    processBlock();
    openEditor();
    // The new editor reads the running state when it is built, before any refresh.
    EXPECT_FALSE(lookaheadEnabled());
    // refreshMeters reports whether anything changed; here nothing did.
    EXPECT_FALSE(editor->refreshMeters()) << "still running: nothing to redraw";

    // The host stops calling: enabled at a refresh once the audio has been idle.
    ASSERT_TRUE(refreshUntilLookaheadEnabled());
    EXPECT_TRUE(lookaheadEnabled());

    // The transport starts: disabled at the next refresh, which reports the change.
    processBlock();
    EXPECT_TRUE(editor->refreshMeters());
    EXPECT_FALSE(lookaheadEnabled());

    // The transport stops with one last block: enabled again once audio no longer runs.
    playHead.transport = TestPlayHead::Transport::stopped;
    processBlock();
    ASSERT_TRUE(refreshUntilLookaheadEnabled());
    EXPECT_TRUE(lookaheadEnabled());
}

TEST_F(ReceiverEditorTest, WithoutTransportStateBlocksCountAsPlaying)
{
    // Blocks with no transport state must count as playing and disable the box; it is enabled
    // again only after they stop coming.
    playHead.transport = TestPlayHead::Transport::unknown;
    processBlock();
    editor->refreshMeters();
    EXPECT_FALSE(lookaheadEnabled());
    ASSERT_TRUE(refreshUntilLookaheadEnabled()) << "the blocks stopped";

    // With no play head at all, blocks must count as playing in the same way.
    processor.setPlayHead(nullptr); // a host that gives no play head at all
    processBlock();
    editor->refreshMeters();
    EXPECT_FALSE(lookaheadEnabled());
    ASSERT_TRUE(refreshUntilLookaheadEnabled());
}

// Needs the activity test that honours the play head: many hosts keep calling the plug-ins
// while the transport is stopped and say so only through the play head.
TEST_F(ReceiverEditorTest, LookaheadBoxFollowsTheTransportWhileTheHostKeepsCalling)
{
    processBlock();
    editor->refreshMeters();
    EXPECT_FALSE(lookaheadEnabled());

    // The host keeps calling with a stopped transport. Each refresh must find the box enabled
    // without waiting for the idle timeout.
    playHead.transport = TestPlayHead::Transport::stopped;
    for (int block = 0; block < 3; ++block)
    {
        processBlock();
        editor->refreshMeters();
        EXPECT_TRUE(lookaheadEnabled()) << block;
    }

    playHead.transport = TestPlayHead::Transport::playing;
    processBlock();
    EXPECT_TRUE(editor->refreshMeters());
    EXPECT_FALSE(lookaheadEnabled());
}

TEST_F(ReceiverEditorTest, AnOpenLookaheadMenuClosesWhenAudioStarts)
{
    if (!putOnScreen())
        GTEST_SKIP() << "needs a display";
    auto& box = lookaheadBox();
    ASSERT_TRUE(box.isEnabled());
    auto& desktop = juce::Desktop::getInstance();
    // Counts the top-level desktop windows; opening the popup must add one.
    const int windowsBefore = desktop.getNumComponents();
    box.showPopup();
    ASSERT_TRUE(pumpMessagesUntil([&] { return desktop.getNumComponents() > windowsBefore; }));
    ASSERT_TRUE(box.isPopupActive());

    // A playing block must close the open menu at the next refresh and disable the box.
    processBlock();
    EXPECT_TRUE(editor->refreshMeters());
    EXPECT_FALSE(box.isPopupActive());
    EXPECT_FALSE(lookaheadEnabled());
    EXPECT_TRUE(pumpMessagesUntil([&] { return desktop.getNumComponents() == windowsBefore; }))
        << "the menu's window is gone";
}

TEST_F(ReceiverEditorTest, LookaheadTextIsAmberWhileNotCovered)
{
    auto colour = [&] { return lookaheadBox().findColour(juce::ComboBox::textColourId).getARGB(); };
    // The expected colour for a covered lookahead.
    EXPECT_EQ(colour(), 0xffffffffu) << "OFF is always covered";

    // Choice 1 is 50 ms. No Send is registered, so nothing covers it.
    setPlain("lookahead", 1.0f); // 50 ms, and no Send has run with this Receiver
    EXPECT_TRUE(editor->refreshMeters());
    EXPECT_EQ(colour(), 0xffffb52eu);

    processBlock();
    // Claims a Send slot in the bus registry, marks its audio alive and publishes 50 ms. That
    // covers the Receiver's 50 ms and brings back the covered colour.
    BusRegistration send;
    send.claimAsSend(bus.registryEntries());
    send.audioHeartbeat();
    send.publishLookahead(50);
    EXPECT_TRUE(editor->refreshMeters());
    EXPECT_EQ(colour(), 0xffffffffu);

    // Choice 2 is 100 ms, longer than the Send's 50 ms, so the lookahead is no longer covered.
    setPlain("lookahead", 2.0f); // 100 ms: the Send delays by less
    editor->refreshMeters();
    EXPECT_EQ(colour(), 0xffffb52eu);
}

TEST_F(ReceiverEditorTest, GainReductionMeterFollowsBypassAndMeterSource)
{
    if (!putOnScreen())
        GTEST_SKIP() << "needs a display";
    auto& vu = child<VUMeter>(vuMeterChild);
    // A short attack, a large amount and carve switched on, with 40 blocks of level 0.9, push both
    // the reduction and the carve past 1 dB.
    setPlain("attack", 5.0f);
    setPlain("amount", 15.0f);
    setPlain("eq_carve", 1.0f);
    for (int block = 0; block < 40; ++block)
        processBlock(0.9f);
    const auto& engine = processor.getDuckingEngine();
    ASSERT_GT(std::abs(engine.getMeterReductionDb()), 1.0f);
    ASSERT_GT(std::abs(engine.getMeterCarveDb()), 1.0f);
    // The two values must map to different frames, or the meter-source cases below could not tell
    // them apart.
    ASSERT_NE(VUMeter::frameForReduction(engine.getMeterReductionDb()),
              VUMeter::frameForReduction(engine.getMeterCarveDb()));

    struct Case
    {
        bool bypass, meterSource;
        float shownDb;
    };
    // Bypass is only switched, no block runs: the engine still holds its values.
    const Case cases[] = {{false, false, engine.getMeterReductionDb()},
                          {false, true, engine.getMeterCarveDb()},
                          {true, true, 0.0f},
                          {true, false, 0.0f},
                          {false, false, engine.getMeterReductionDb()}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "bypass " << c.bypass << " source " << c.meterSource);
        setPlain("bypass", c.bypass ? 1.0f : 0.0f);
        setPlain("meter_source", c.meterSource ? 1.0f : 0.0f);
        editor->refreshMeters();
        EXPECT_EQ(vu.getCurrentFrame(), VUMeter::frameForReduction(c.shownDb));
    }
}

TEST_F(ReceiverEditorTest, SidechainMeterShowsTheLevelTheSendsPublished)
{
    if (!putOnScreen())
        GTEST_SKIP() << "needs a display";
    auto& meter = child<SidechainMeter>(sidechainMeterChild);

    struct Case
    {
        float level;
        int frame;
    };
    // Rising levels: the meter's hold takes each at once.
    const Case cases[] = {{0.0f, 0},   {0.001f, 0}, {0.1f, 85},
                          {0.5f, 115}, {1.0f, 128}, {2.0f, 128}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.level);
        processBlock(c.level);
        // The processor must report exactly the level the Send published for the block.
        ASSERT_EQ(processor.getSidechainLevel(), c.level);
        editor->refreshMeters();
        EXPECT_EQ(meter.getCurrentFrame(), c.frame);
    }
}

TEST_F(ReceiverEditorTest, SyncToggleShowsJoinedOnceTheSyncManagerJoins)
{
    auto& sync = child<juce::ToggleButton>(syncChild);
    auto joinedProperty = [&] { return (bool) sync.getProperties()["psyncJoined"]; };
    // The property must exist from construction, set to false until the join.
    ASSERT_TRUE(sync.getProperties().contains("psyncJoined"));
    EXPECT_FALSE(joinedProperty());

    setPlain("sync_enabled", 1.0f);
    ASSERT_TRUE(sync.getToggleState());
    editor->refreshMeters();
    // Switching sync on is not enough: the join needs audio after the switch.
    EXPECT_FALSE(joinedProperty()) << "no audio since sync was switched on";
    EXPECT_FALSE(processor.isSyncJoined());

    // Audio keeps the lookahead box as it is, so the join is the only change.
    int changes = 0;
    // Each pass runs one block and counts the refreshes that report a change, until the property
    // turns true or the timeout passes.
    ASSERT_TRUE(pumpMessagesUntil(
        [&]
        {
            processBlock();
            changes += editor->refreshMeters() ? 1 : 0;
            return joinedProperty();
        },
        activityTimeoutMs));
    EXPECT_TRUE(processor.isSyncJoined());
    EXPECT_EQ(changes, 2) << "the box disabled by the first block, then the join";
    processBlock();
    // Once joined, the property must stay set, and later refreshes must report no change.
    EXPECT_FALSE(editor->refreshMeters()) << "set once";
    EXPECT_TRUE(joinedProperty());
}

TEST_F(ReceiverEditorTest, ARefreshThatChangesNothingRepaintsNothing)
{
    if (!putOnScreen())
        GTEST_SKIP() << "needs a display";
    // The first refresh may change things; each one after it must not.
    editor->refreshMeters();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(editor->refreshMeters()) << i;
}

TEST_F(ReceiverEditorTest, AMissingBackgroundFillsWithTheFallbackColourAndIsLookedUpAgain)
{
    // Builds editors against a resource table in which the named background is missing. It then
    // checks the fallback colour fill and a fresh lookup, using the fixture's editor for
    // comparison.
    test::expectMissingBackgroundFallback(
        [&](const ResourceTable& table)
        { return std::make_unique<TarnwickReceiverProcessorEditor>(processor, table); },
        receiver::BinaryData::table, "tarnwickBGv2_png", *editor);
}

TEST_F(ReceiverEditorTest, ClosingWithTheLookaheadMenuOpenClosesTheMenuFirst)
{
    if (!putOnScreen())
        GTEST_SKIP() << "needs a display";
    auto& desktop = juce::Desktop::getInstance();
    const int windowsBefore = desktop.getNumComponents();
    lookaheadBox().showPopup();
    ASSERT_TRUE(pumpMessagesUntil([&] { return desktop.getNumComponents() > windowsBefore; }));

    editor.reset();
    // The editor's own window, added by putOnScreen, and the menu's window must both be gone,
    // which leaves one fewer window than before.
    EXPECT_TRUE(pumpMessagesUntil([&] { return desktop.getNumComponents() == windowsBefore - 1; }))
        << "the menu's window is gone with the editor's";
}

// Hosts open and close editors many times while audio runs; the editor only reads the
// processor's atomics, so the audio thread neither allocates nor locks meanwhile.
TEST_F(ReceiverEditorTest, OpenedAndClosedFiftyTimesWhileAudioRunsTheAudioThreadStaysRealtime)
{
    editor.reset();
    // These atomics are shared between the audio thread and the message thread, which runs the
    // editor.
    std::atomic<bool> running{true};
    std::atomic<int> blocks{0}, allocations{0}, locks{0};
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, blockSize);
            juce::MidiBuffer midi;
            while (running.load())
            {
                // Each block publishes a Send level first, so the Receiver always has bus data to
                // read.
                bus.publishLevelEvent(0, playHead.position, blockSize, 0.5f, 0.5f);
                // The guard counts allocations and locks only around processBlock.
                test::RealtimeGuard guard;
                processor.processBlock(buffer, midi);
                allocations += guard.allocations();
                locks += guard.locks();
                playHead.position += blockSize;
                ++blocks;
                // The pause between blocks lets the message thread open and close editors while
                // blocks keep coming.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });

    // Without a display, editors are still built and refreshed but not shown.
    const bool onScreen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    for (int round = 0; round < 50; ++round)
    {
        openEditor();
        if (onScreen)
            test::showOnScreen(*editor);
        // Each round waits for three more blocks, so 50 rounds need at least 150.
        const int until = blocks.load() + 3;
        pumpMessagesUntil(
            [&]
            {
                editor->refreshMeters();
                return blocks.load() >= until;
            });
        // Audio runs throughout, so every new editor must have the box disabled.
        EXPECT_FALSE(lookaheadBox().isEnabled()) << round;
        editor.reset();
    }
    // The audio thread is stopped and joined before the counters are read.
    running = false;
    audio.join();
    EXPECT_GT(blocks.load(), 150);
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(locks.load(), 0);
}

TEST(ReceiverEditorPresets, TheBoxListsAndLoadsTheReceiversFolder)
{
    TarnwickReceiverAudioProcessor processor;
    test::expectEditorPresetBoxReadsItsFolder(
        [&] { return std::make_unique<TarnwickReceiverProcessorEditor>(processor); },
        presetBoxChild, processor.parameters, "TarnwickReceive/Presets", "threshold", true);
}

TEST(ReceiverEditorProcessor, HasAnEditor)
{
    TarnwickReceiverAudioProcessor processor;
    EXPECT_TRUE(processor.hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    // createEditor must return this editor's type, not a generic one.
    EXPECT_NE(dynamic_cast<TarnwickReceiverProcessorEditor*>(editor.get()), nullptr);
}

} // namespace
} // namespace tarnwick::vorn
