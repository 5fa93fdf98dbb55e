// Draws one contact sheet per edition through the real look-and-feels: the editor background
// with controls at their editor positions, then every widget kind in a few states.
//
//   tarnwick-contact-sheet <output directory>

#include "receiver-base/ui/CustomLookAndFeel.h"
#include "receiver/ui/CustomLookAndFeel.h"
#include "resources/ReceiverBaseResources.h"
#include "resources/ReceiverVornResources.h"
#include "resources/SendBaseResources.h"
#include "resources/SendVornResources.h"
#include "send-base/ui/CustomLookAndFeel.h"
#include "send/editor/TarnwickSendProcessorEditor.h"
#include "send/processor/TarnwickSendAudioProcessor.h"
#include "send/ui/CustomLookAndFeel.h"
#include "send/widgets/ClickableLabel.h"
#include "send/widgets/InputMeter.h"
#include "send/widgets/SidechainMeter.h"
#include "send/widgets/VUMeter.h"
#include "tools/contact-sheet/Sheet.h"

#include <iostream>
#include <memory>
#include <vector>

namespace
{
using namespace tarnwick;
using sheet::Sheet;

//==============================================================================
// Controls set up the way the editors set them up.

std::unique_ptr<juce::Slider>
knob(const char* name, double min, double max, double value, int boxWidth, int boxHeight,
     const char* suffix = "", double skew = 1.0,
     juce::Slider::SliderStyle style = juce::Slider::RotaryVerticalDrag)
{
    auto slider = std::make_unique<juce::Slider>(style, juce::Slider::TextBoxBelow);
    slider->setName(name);
    slider->setTextBoxStyle(juce::Slider::TextBoxBelow, false, boxWidth, boxHeight);
    slider->setColour(juce::Slider::textBoxOutlineColourId, juce::Colour(0x00000000));
    slider->setColour(juce::Slider::textBoxBackgroundColourId, juce::Colour(0xff1a1a1a));
    // Interval 0 makes the range continuous; a skew below 1 gives the low end of the range more of
    // the travel.
    slider->setNormalisableRange({min, max, 0.0, skew});
    // Ranges wider than 50 show whole numbers and narrower ones one decimal: 0 to 100 gives 0
    // places, -18 to 18 gives 1.
    slider->setNumDecimalPlacesToDisplay(max - min > 50.0 ? 0 : 1);
    slider->setTextValueSuffix(suffix);
    // dontSendNotification keeps this, and every later setValue in this tool, from notifying
    // slider listeners.
    slider->setValue(value, juce::dontSendNotification);
    return slider;
}

std::unique_ptr<juce::Slider> fader(const char* name, double min, double max, double value,
                                    int boxWidth, double skew = 1.0)
{
    // Reuses knob for the text box, range and skew, then forces whole numbers, since the -60 to 0
    // and -50 to 0 ranges used here are under 50 wide and knob would give them one decimal.
    auto slider =
        knob(name, min, max, value, boxWidth, 16, " dB", skew, juce::Slider::LinearVertical);
    slider->setNumDecimalPlacesToDisplay(0);
    return slider;
}

std::unique_ptr<juce::ToggleButton> toggle(const char* name, bool on, const char* text = "",
                                           std::optional<bool> joined = std::nullopt)
{
    auto button = std::make_unique<juce::ToggleButton>(text);
    button->setName(name);
    button->setToggleState(on, juce::dontSendNotification);

    // The property is set only when joined is given, so a button can lack it, or be on with false
    // or with true; the captions call those last two "Sync waiting" and "Sync joined".
    if (joined)
        button->getProperties().set("psyncJoined", *joined);

    return button;
}

std::unique_ptr<juce::Label> label(const juce::String& text)
{
    auto l = std::make_unique<juce::Label>(juce::String(), text);
    l->setJustificationType(juce::Justification::centred);
    return l;
}

std::unique_ptr<juce::Label> manualLink()
{
    // Returned through a juce::Label pointer, so the ClickableLabel is set up with Label's own
    // calls only.
    auto link = std::make_unique<ClickableLabel>();
    link->setText("Manual", juce::dontSendNotification);
    link->setJustificationType(juce::Justification::centred);
    return link;
}

std::unique_ptr<juce::ComboBox> combo(const juce::String& nothingSelected,
                                      const juce::StringArray& items = {}, int selected = 0,
                                      bool compact = false)
{
    auto box = std::make_unique<juce::ComboBox>();
    box->setTextWhenNothingSelected(nothingSelected);
    box->setColour(juce::ComboBox::backgroundColourId, juce::Colour(0x00000000));
    box->setColour(juce::ComboBox::outlineColourId, juce::Colour(0x00000000));
    box->setColour(juce::ComboBox::textColourId, juce::Colours::white);
    // Item IDs start at 1 because ComboBox reserves ID 0 for nothing selected; for the same reason
    // selected 0 skips the selection and leaves the nothingSelected text showing.
    box->addItemList(items, 1);

    if (selected > 0)
        box->setSelectedId(selected, juce::dontSendNotification);

    // Marks the box as compact through a component property instead of a different class.
    if (compact)
        box->getProperties().set("tkCompactCombo", true);

    return box;
}

std::unique_ptr<juce::ComboBox> lookaheadBox(int selected)
{
    // Starts from an empty compact box and adds IDs 1 to 6; the section headings take no ID, so
    // selected counts only the six items, e.g. 4 is "200 ms*".
    auto box = combo({}, {}, 0, true);
    box->setName("Lookahead");
    box->addItem("OFF", 1);
    box->addItem("50 ms", 2);
    box->addSectionHeading("Light scrubbing lag*");
    box->addItem("100 ms*", 3);
    box->addItem("200 ms*", 4);
    box->addSectionHeading("Heavy scrubbing lag**");
    box->addItem("500 ms**", 5);
    box->addItem("1000 ms**", 6);
    box->setSelectedId(selected, juce::dontSendNotification);
    return box;
}

/** The four-button row of the base editions' channel selectors, laid out as they lay it out. */
class SelectorRow : public juce::Component
{
public:
    // Button names are prefix plus index, e.g. "Send0" to "Send3", and only the one at current
    // starts on; the labels above them read 1 to 4.
    SelectorRow(const char* prefix, int current, juce::LookAndFeel& lookAndFeel)
    {
        for (int i = 0; i < 4; ++i)
        {
            // The pointer from toRawUTF8 lives until the end of this full expression, which covers
            // toggle's setName.
            auto& button =
                buttons.emplace_back(toggle((prefix + juce::String(i)).toRawUTF8(), i == current));
            auto& number = labels.emplace_back(label(juce::String(i + 1)));
            button->setLookAndFeel(&lookAndFeel);
            number->setLookAndFeel(&lookAndFeel);
            addAndMakeVisible(*button);
            addAndMakeVisible(*number);
        }
    }

    // Clears every child's look-and-feel pointer before the children are destroyed, so none is
    // left referring to the look-and-feel the caller owns.
    ~SelectorRow() override
    {
        for (auto& b : buttons)
            b->setLookAndFeel(nullptr);
        for (auto& l : labels)
            l->setLookAndFeel(nullptr);
    }

    void resized() override
    {
        // Four equal columns with 4-pixel gaps on both sides and between, five gaps in all.
        // Example: width 249 gives b = 57, columns at x 4, 65, 126 and 187, and at height 60
        // buttons of 57 by 32.
        const auto b = (getWidth() - 20) / 4;

        for (int i = 0, x = 4; i < 4; ++i, x += b + 4)
        {
            labels[(size_t) i]->setBounds(x, 4, b, 20);
            buttons[(size_t) i]->setBounds(x, 24, b, getHeight() - 28);
        }
    }

private:
    std::vector<std::unique_ptr<juce::ToggleButton>> buttons;
    std::vector<std::unique_ptr<juce::Label>> labels;
};

//==============================================================================
/** An editor stand-in: the background resource with children at fixed bounds, each given the
    look-and-feel as the editors do. */
class MockEditor : public juce::Component
{
public:
    MockEditor(ResourceLookup lookupIn, const char* backgroundName, int width, int height,
               juce::LookAndFeel& lookAndFeelIn)
        : lookAndFeel(lookAndFeelIn)
    {
        int size = 0;

        // lookupIn reports the size through size and gives null for an unknown name; then, or when
        // the data does not decode, background stays invalid and paint fills dark red instead.
        if (const auto* data = lookupIn(backgroundName, size))
            background = juce::ImageFileFormat::loadFrom(data, (size_t) size);

        setSize(width, height);
    }

    // Clears the look-and-feel on every placed child before children releases them.
    ~MockEditor() override
    {
        for (auto& child : children)
            child->setLookAndFeel(nullptr);
    }

    template <typename ComponentType>
    ComponentType& place(std::unique_ptr<ComponentType> component, juce::Rectangle<int> bounds)
    {
        // The reference is taken before the unique_ptr moves into children; the object itself
        // stays put, so the returned reference stays valid and keeps the concrete type for chained
        // setters such as setReductionDb.
        auto& c = *component;
        c.setLookAndFeel(&lookAndFeel);
        addAndMakeVisible(c);
        c.setBounds(bounds);
        // Children paint in the order placed, so where bounds overlap a later child covers an
        // earlier one.
        children.push_back(std::move(component));
        return c;
    }

    void paint(juce::Graphics& g) override
    {
        // stretchToFit scales the background to the editor's size whatever its own aspect ratio.
        if (background.isValid())
            g.drawImage(background, getLocalBounds().toFloat(),
                        juce::RectanglePlacement::stretchToFit);
        else
            g.fillAll(juce::Colours::darkred);
    }

private:
    juce::LookAndFeel& lookAndFeel;
    juce::Image background;
    std::vector<std::unique_ptr<juce::Component>> children;
};

//==============================================================================
struct MenuRow
{
    juce::String text;
    // Field order matters: the menu tables below set these by position, e.g. {"Reset", false,
    // false, false, false} is an inactive item and {{}, true} a separator.
    bool separator = false, heading = false, highlighted = false, active = true;
};

void drawOpenMenu(juce::Graphics& g, juce::LookAndFeel& lf, int width,
                  const std::vector<MenuRow>& rows)
{
    int height = 0;
    std::vector<int> heights;

    for (const auto& row : rows)
    {
        int w = 0, h = 0;
        // Only the ideal height is kept; the menu width comes from the caller. -1 gives the
        // look-and-feel no standard item height.
        lf.getIdealPopupMenuItemSize(row.text, row.separator, -1, w, h);
        // Section headings get 4 extra pixels; menuHeight adds the same amount, and the two must
        // agree or the cell clips or pads the drawn menu.
        heights.push_back(row.heading ? h + 4 : h);
        height += heights.back();
    }

    lf.drawPopupMenuBackground(g, width, height);

    // y accumulates row heights, so row i starts at the sum of the heights before it.
    for (size_t i = 0, y = 0; i < rows.size(); y += (size_t) heights[i], ++i)
    {
        const juce::Rectangle<int> area(0, (int) y, width, heights[i]);

        // Ordinary rows are drawn never ticked, with no submenu, shortcut text, icon or text
        // colour.
        if (rows[i].heading)
            lf.drawPopupMenuSectionHeader(g, area, rows[i].text);
        else
            lf.drawPopupMenuItem(g, area, rows[i].separator, rows[i].active, rows[i].highlighted,
                                 false, false, rows[i].text, {}, nullptr, nullptr);
    }
}

// Repeats drawOpenMenu's height sum so addMenu can size the cell before anything is drawn.
int menuHeight(juce::LookAndFeel& lf, const std::vector<MenuRow>& rows)
{
    int height = 0;

    for (const auto& row : rows)
    {
        int w = 0, h = 0;
        lf.getIdealPopupMenuItemSize(row.text, row.separator, -1, w, h);
        height += row.heading ? h + 4 : h;
    }

    return height;
}

void addMenu(Sheet& sheet, juce::LookAndFeel& lf, const std::vector<MenuRow>& rows,
             const juce::String& caption)
{
    // The lambda holds lf and rows by reference, which holds up because Sheet::add draws it before
    // returning.
    sheet.add(
        200, menuHeight(lf, rows), [&](juce::Graphics& g) { drawOpenMenu(g, lf, 200, rows); },
        caption);
}

void addMeters(Sheet& sheet, ResourceLookup lookup, juce::Rectangle<int> vuSize,
               juce::Rectangle<int> levelSize, bool sidechain)
{
    // Each meter is built, snapshotted and destroyed within one iteration; captions read e.g. "VU
    // 22 dB", as juce::String(value, 0) drops the decimals.
    for (const auto reduction : {22.0f, 6.0f, 0.0f})
    {
        VUMeter meter(lookup);
        meter.setBounds(vuSize);
        meter.setReductionDb(reduction);
        sheet.add(meter, "VU " + juce::String(reduction, 0) + " dB");
    }

    for (const auto level : {-60.0f, -18.0f, 0.0f})
    {
        // SidechainMeter is held through an InputMeter pointer, so setLevelDb and bounds are set
        // through the base type for both kinds.
        std::unique_ptr<InputMeter> meter = sidechain ? std::make_unique<SidechainMeter>(lookup)
                                                      : std::make_unique<InputMeter>(lookup);
        meter->setBounds(levelSize);
        meter->setLevelDb(level);
        sheet.add(*meter, juce::String(level, 0) + " dB");
    }
}

template <typename Factory>
void addStates(Sheet& sheet, juce::LookAndFeel& lf, juce::Rectangle<int> size, const char* name,
               std::initializer_list<float> proportions, Factory makeSlider)
{
    for (const auto p : proportions)
    {
        // Each proportion gets a fresh slider; the factories pass an empty name, so the name comes
        // from the argument here.
        auto slider = makeSlider();
        slider->setName(name);
        slider->setLookAndFeel(&lf);
        slider->setBounds(size);
        // proportionOfLengthToValue maps the proportion through the slider's skewed range, e.g.
        // 0.5 on 0 to 100 with skew 1 gives 50.
        slider->setValue(slider->proportionOfLengthToValue(p), juce::dontSendNotification);
        sheet.add(*slider, juce::String(name) + " " + juce::String(p, 2));
        // Cleared before the slider is destroyed at the end of the iteration.
        slider->setLookAndFeel(nullptr);
    }
}

void addToggle(Sheet& sheet, juce::LookAndFeel& lf, juce::Rectangle<int> size,
               std::unique_ptr<juce::ToggleButton> button, const juce::String& caption)
{
    // The button is owned here; its look-and-feel is cleared after the snapshot and it is
    // destroyed on return.
    button->setLookAndFeel(&lf);
    button->setBounds(size);
    sheet.add(*button, caption);
    button->setLookAndFeel(nullptr);
}

void addCombo(Sheet& sheet, juce::LookAndFeel& lf, juce::Rectangle<int> size,
              std::unique_ptr<juce::ComboBox> box, const juce::String& caption)
{
    // Same pattern as addToggle: set up, snapshot, clear, destroy.
    box->setLookAndFeel(&lf);
    box->setBounds(size);
    sheet.add(*box, caption);
    box->setLookAndFeel(nullptr);
}

// "Drums Tight" is drawn highlighted, the fourth row is a separator and "Reset" is inactive.
const std::vector<MenuRow> presetMenu{{"Default"},        {"Drums Tight", false, false, true},
                                      {"Vocal Ride"},     {{}, true},
                                      {"Save Preset..."}, {"Reset", false, false, false, false}};

// Follows lookaheadBox's items, with its two section headings as heading rows and "200 ms*"
// highlighted.
const std::vector<MenuRow> lookaheadMenu{{"OFF"},
                                         {"50 ms"},
                                         {"Light scrubbing lag*", false, true},
                                         {"100 ms*"},
                                         {"200 ms*", false, false, true},
                                         {"Heavy scrubbing lag**", false, true},
                                         {"500 ms**"},
                                         {"1000 ms**"}};

//==============================================================================
juce::Image sendVorn()
{
    namespace BinaryData = vorn::send::BinaryData;
    // lf is declared first, so it is destroyed last, after every component in this function that
    // uses it.
    vorn::send::CustomLookAndFeel lf;
    const auto lookup = BinaryData::getNamedResource;
    Sheet sheet(1100, "Send VORN", lf.getMontserratFont(12.0f));

    sheet.section("Editor (800 x 600)");
    {
        // The real editor, on a processor showing a few settings.
        vorn::TarnwickSendAudioProcessor processor;
        // setValueNotifyingHost takes normalised values from 0 to 1, so bus 1/3 is a third of the
        // way along that parameter's range.
        for (const auto& [id, value] : {std::pair{"compEnabled", 1.0f},
                                        {"eqEnabled", 1.0f},
                                        {"compMakeup", 0.62f},
                                        {"lowShelfGain", 0.58f},
                                        {"peakGain", 0.33f},
                                        {"bus", 1.0f / 3.0f},
                                        {"gate", 0.5f}})
            processor.parameters.getParameter(id)->setValueNotifyingHost(value);
        // Declared after the processor inside this block, so the editor is destroyed before the
        // processor it shows.
        vorn::TarnwickSendProcessorEditor editor(processor);
        sheet.add(editor, "Send VORN editor");
    }

    sheet.section("Knobs at 0, mid and full");
    addStates(sheet, lf, {0, 0, 107, 126}, "BigKnob", {0.0f, 0.5f, 1.0f},
              [] { return knob("", 0, 100, 0, 65, 18); });
    addStates(sheet, lf, {0, 0, 52, 72}, "SmallKnob", {0.0f, 0.5f, 1.0f},
              [] { return knob("", -18, 18, 0, 56, 18, " dB"); });
    // On the 0 to 3 range the four proportions land on 0, 1, 2 and 3.
    addStates(sheet, lf, {0, 0, 52, 72}, "SendKnob", {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f},
              [] { return knob("", 0, 3, 0, 52, 18); });
    addStates(sheet, lf, {0, 0, 52, 216}, "Gate", {0.0f, 0.5f, 1.0f},
              [] { return fader("", -60, 0, -60, 52); });

    sheet.section("Meters empty, mid and full");
    addMeters(sheet, lookup, {0, 0, 201, 135}, {0, 0, 36, 200}, false);

    sheet.section("Buttons and switches off and on");
    // Each pass adds all three toggles, so the off states come first, then the on states.
    for (const auto on : {false, true})
    {
        addToggle(sheet, lf, {0, 0, 46, 30}, toggle("CompButton", on),
                  on ? "Button on" : "Button off");
        addToggle(sheet, lf, {0, 0, 29, 16}, toggle("CompLimitSwitch", on),
                  on ? "Switch on" : "Switch off");
        addToggle(sheet, lf, {0, 0, 29, 16}, toggle("DirectionSwitch", on),
                  on ? "Direction on" : "Direction off");
    }

    sheet.section("Combo box and menu");
    addCombo(sheet, lf, {0, 0, 202, 24}, combo("MENU"), "Nothing selected");
    // Selected ID 2 is "Drums Tight", the second item.
    addCombo(sheet, lf, {0, 0, 202, 24}, combo("MENU", {"Default", "Drums Tight"}, 2), "Selected");
    addMenu(sheet, lf, presetMenu, "Open menu");
    return sheet.finish();
}

juce::Image receiverVorn()
{
    namespace BinaryData = vorn::receiver::BinaryData;
    vorn::receiver::CustomLookAndFeel lf;
    const auto lookup = BinaryData::getNamedResource;
    Sheet sheet(1100, "Receiver VORN", lf.getMontserratFont(12.0f));

    sheet.section("Editor (800 x 600)");
    {
        MockEditor editor(lookup, "tarnwickBGv2_png", 800, 600, lf);
        editor.place(std::make_unique<VUMeter>(lookup), {379, 183, 201, 135}).setReductionDb(4.0f);
        // This meter shares its top-left with the Threshold fader placed later, which therefore
        // paints over it.
        editor.place(std::make_unique<SidechainMeter>(lookup), {69, 329, 36, 200})
            .setLevelDb(-9.0f);
        editor.place(combo("MENU"), {379, 115, 202, 24});
        editor.place(knob("BigKnob", 0, 40, 15, 65, 18, " dB", 0.5), {622, 187, 107, 126});
        editor.place(knob("SmallKnob", 5, 1000, 70, 56, 18, " ms", 0.5), {249, 154, 52, 72});
        editor.place(knob("SmallKnob", 50, 2000, 400, 56, 18, " ms", 0.5), {249, 259, 52, 72});
        // ReceiveKnob's 0 to 3 range is under 50 wide, so knob gave it one decimal; this forces
        // whole numbers.
        auto& receive = editor.place(knob("ReceiveKnob", 0, 3, 0, 52, 18), {63, 248, 52, 72});
        receive.setNumDecimalPlacesToDisplay(0);
        editor.place(knob("CarveKnob", 20, 20000, 2000, 52, 18, " Hz", 0.25), {248, 482, 52, 72});
        editor.place(knob("CarveKnob", 0, 36, 12, 52, 18, " dB", 0.63), {453, 482, 52, 72});
        editor.place(knob("CarveKnob", 0.3, 5, 0.7, 52, 18, "", 0.364), {646, 482, 52, 72});
        editor.place(fader("Threshold", -50, 0, -35, 52, 1.2), {69, 329, 36, 216});
        // On with joined true, the state captioned "Sync joined" below.
        editor.place(toggle("SyncButton", true, "", true), {67, 130, 46, 30});
        editor.place(toggle("BypassButton", false), {67, 183, 46, 30});
        editor.place(toggle("CarveButton", true), {456, 387, 46, 30});
        editor.place(toggle("MeterSwitch", false), {465, 329, 29, 16});
        // ID 4 shows "200 ms*".
        editor.place(lookaheadBox(4), {644, 140, 64, 18});
        editor.place(label("version V-3.0.1"), {720, 580, 72, 15});
        editor.place(manualLink(), {718, 131, 80, 20});
        sheet.add(editor, "Receiver VORN editor stand-in");
    }

    sheet.section("Knobs at 0, mid and full");
    addStates(sheet, lf, {0, 0, 107, 126}, "BigKnob", {0.0f, 0.5f, 1.0f},
              [] { return knob("", 0, 40, 0, 65, 18, " dB"); });
    addStates(sheet, lf, {0, 0, 52, 72}, "CarveKnob", {0.0f, 0.5f, 1.0f},
              [] { return knob("", 0, 36, 0, 52, 18, " dB"); });
    addStates(sheet, lf, {0, 0, 52, 72}, "ReceiveKnob", {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f},
              [] { return knob("", 0, 3, 0, 52, 18); });
    addStates(sheet, lf, {0, 0, 36, 216}, "Threshold", {0.0f, 0.5f, 1.0f},
              [] { return fader("", -50, 0, -50, 52, 1.2); });

    sheet.section("Meters empty, mid and full");
    addMeters(sheet, lookup, {0, 0, 201, 135}, {0, 0, 36, 200}, true);

    sheet.section("Buttons and switches off and on");
    addToggle(sheet, lf, {0, 0, 46, 30}, toggle("SyncButton", false), "Sync off");
    addToggle(sheet, lf, {0, 0, 46, 30}, toggle("SyncButton", true, "", false), "Sync waiting");
    addToggle(sheet, lf, {0, 0, 46, 30}, toggle("SyncButton", true, "", true), "Sync joined");
    addToggle(sheet, lf, {0, 0, 46, 30}, toggle("BypassButton", false), "Button off");
    addToggle(sheet, lf, {0, 0, 46, 30}, toggle("BypassButton", true), "Button on");
    addToggle(sheet, lf, {0, 0, 29, 16}, toggle("MeterSwitch", false), "Meter switch off");
    addToggle(sheet, lf, {0, 0, 29, 16}, toggle("MeterSwitch", true), "Meter switch on");

    sheet.section("Combo boxes and menus");
    addCombo(sheet, lf, {0, 0, 202, 24}, combo("MENU"), "Preset box");
    addCombo(sheet, lf, {0, 0, 64, 18}, lookaheadBox(4), "Lookahead (compact)");
    // The same box at ID 6, "1000 ms**", with its text colour changed to amber before the
    // snapshot.
    auto uncovered = lookaheadBox(6);
    uncovered->setColour(juce::ComboBox::textColourId, juce::Colour(0xffffb52e));
    addCombo(sheet, lf, {0, 0, 64, 18}, std::move(uncovered), "Not covered");
    addMenu(sheet, lf, presetMenu, "Preset menu");
    addMenu(sheet, lf, lookaheadMenu, "Lookahead menu");
    return sheet.finish();
}

juce::Image sendBase()
{
    namespace BinaryData = base::send::BinaryData;
    base::send::CustomLookAndFeel lf;
    const auto lookup = BinaryData::getNamedResource;
    Sheet sheet(1100, "Send", lf.getMontserratFont(12.0f));

    sheet.section("Editor (333 x 600)");
    {
        MockEditor editor(lookup, "tarnwickSendBGv2_png", 333, 600, lf);
        // At 249 by 60 the row's buttons come out 57 by 32, the size the "Send0" toggles use
        // below; current 1 turns "Send1" on.
        editor.place(std::make_unique<SelectorRow>("Send", 1, lf), {42, 138, 249, 60});
        // The meter is placed before the Gate fader, so the fader paints over it.
        editor.place(std::make_unique<InputMeter>(lookup), {145, 256, 40, 224}).setLevelDb(-20.0f);
        editor.place(fader("Gate", -60, 0, -30, 70, 1.2), {125, 256, 80, 240});
        editor.place(label("GATE"), {125, 500, 80, 20});
        editor.place(label("version 3.0.1"), {253, 580, 70, 15});
        sheet.add(editor, "Send editor stand-in");

        MockEditor legacy(lookup, "tarnwickSendBG_png", 333, 600, lf);
        sheet.add(legacy, "tarnwickSendBG_png (not drawn)");
    }

    sheet.section("Gate at 0, mid and full");
    addStates(sheet, lf, {0, 0, 80, 240}, "Gate", {0.0f, 0.5f, 1.0f},
              [] { return fader("", -60, 0, -60, 70); });

    sheet.section("Meter empty, mid and full");
    for (const auto level : {-60.0f, -18.0f, 0.0f})
    {
        InputMeter meter(lookup);
        meter.setBounds(0, 0, 40, 224);
        meter.setLevelDb(level);
        sheet.add(meter, juce::String(level, 0) + " dB");
    }

    sheet.section("Bus buttons off and on");
    addToggle(sheet, lf, {0, 0, 57, 32}, toggle("Send0", false), "Send0 off");
    addToggle(sheet, lf, {0, 0, 57, 32}, toggle("Send0", true), "Send0 on");
    // The same toggle at 75 by 55 instead of the row's 57 by 32.
    addToggle(sheet, lf, {0, 0, 75, 55}, toggle("Send1", true), "At full size");
    return sheet.finish();
}

juce::Image receiverBase()
{
    namespace BinaryData = base::receiver::BinaryData;
    base::receiver::CustomLookAndFeel lf;
    const auto lookup = BinaryData::getNamedResource;
    Sheet sheet(1100, "Receiver", lf.getMontserratFont(12.0f));

    sheet.section("Editor (1000 x 600)");
    {
        MockEditor editor(lookup, "tarnwickBGv2_png", 1000, 600, lf);
        editor.place(std::make_unique<SelectorRow>("Receiver", 0, lf), {36, 120, 250, 60});
        editor.place(std::make_unique<VUMeter>(lookup), {708, 239, 250, 162}).setReductionDb(5.0f);
        editor.place(combo("Select Preset"), {400, 145, 150, 23});
        // place returns a TextButton reference, so its colours can be set after placing.
        auto& save = editor.place(std::make_unique<juce::TextButton>("Save"), {559, 145, 50, 23});
        save.setColour(juce::TextButton::buttonColourId, juce::Colour(0xff2a2a2a));
        save.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
        editor.place(knob("Attack", 5, 1000, 70, 70, 16, "", 0.5,
                          juce::Slider::RotaryHorizontalVerticalDrag),
                     {160, 208, 127, 127});
        editor.place(knob("Release", 50, 2000, 400, 70, 16, "", 0.5,
                          juce::Slider::RotaryHorizontalVerticalDrag),
                     {160, 376, 127, 127});
        editor.place(fader("Threshold", -50, 0, -35, 70, 1.2), {40, 208, 80, 295});
        editor.place(knob("Amount", 0, 40, 15, 70, 16, " dB", 0.5,
                          juce::Slider::RotaryHorizontalVerticalDrag),
                     {373, 223, 254, 254});
        editor.place(label("ATTACK"), {160, 341, 127, 15});
        editor.place(label("RELEASE"), {160, 509, 127, 15});
        editor.place(label("THRESHOLD"), {40, 509, 80, 15});
        editor.place(label("AMOUNT"), {373, 483, 254, 15});
        editor.place(label("PARAMS SYNC"), {789, 126, 90, 15});
        editor.place(label("LOOKAHEAD"), {780, 183, 104, 15});
        editor.place(label("version 3.0.1"), {920, 580, 80, 15});
        editor.place(manualLink(), {918, 126, 80, 20});
        // Empty name, with "BYPASS" as the button text.
        editor.place(toggle("", false, "BYPASS"), {808, 464, 50, 46});
        // On without joined true: the state captioned "Sync waiting" below.
        editor.place(toggle("Sync", true, "", false), {808, 135, 50, 46});
        // ID 3 shows "100 ms*".
        editor.place(lookaheadBox(3), {800, 200, 64, 18});
        sheet.add(editor, "Receiver editor stand-in");
    }

    sheet.section("Knobs at 0, mid and full");
    addStates(sheet, lf, {0, 0, 127, 127}, "Attack", {0.0f, 0.5f, 1.0f},
              [] {
                  return knob("", 5, 1000, 5, 70, 16, "", 0.5,
                              juce::Slider::RotaryHorizontalVerticalDrag);
              });
    addStates(sheet, lf, {0, 0, 254, 254}, "Amount", {0.0f, 0.5f, 1.0f},
              [] {
                  return knob("", 0, 40, 0, 70, 16, " dB", 0.5,
                              juce::Slider::RotaryHorizontalVerticalDrag);
              });
    addStates(sheet, lf, {0, 0, 80, 295}, "Threshold", {0.0f, 0.5f, 1.0f},
              [] { return fader("", -50, 0, -50, 70, 1.2); });

    sheet.section("Meter empty, mid and full");
    for (const auto reduction : {22.0f, 6.0f, 0.0f})
    {
        VUMeter meter(lookup);
        meter.setBounds(0, 0, 250, 162);
        meter.setReductionDb(reduction);
        sheet.add(meter, "VU " + juce::String(reduction, 0) + " dB");
    }

    sheet.section("Buttons and switches off and on");
    addToggle(sheet, lf, {0, 0, 57, 32}, toggle("Receiver0", false), "Receiver off");
    addToggle(sheet, lf, {0, 0, 57, 32}, toggle("Receiver0", true), "Receiver on");
    addToggle(sheet, lf, {0, 0, 50, 46}, toggle("Sync", false), "Sync off");
    addToggle(sheet, lf, {0, 0, 50, 46}, toggle("Sync", true, "", false), "Sync waiting");
    addToggle(sheet, lf, {0, 0, 50, 46}, toggle("Sync", true, "", true), "Sync joined");
    addToggle(sheet, lf, {0, 0, 50, 46}, toggle("", false, "BYPASS"), "Bypass off");
    addToggle(sheet, lf, {0, 0, 50, 46}, toggle("", true, "BYPASS"), "Bypass on");

    sheet.section("Combo boxes and menus");
    addCombo(sheet, lf, {0, 0, 150, 23}, combo("Select Preset"), "Preset box");
    addCombo(sheet, lf, {0, 0, 64, 18}, lookaheadBox(4), "Lookahead (compact)");
    addMenu(sheet, lf, presetMenu, "Preset menu");
    addMenu(sheet, lf, lookaheadMenu, "Lookahead menu");
    return sheet.finish();
}

bool write(const juce::Image& image, const juce::File& file)
{
    juce::FileOutputStream out(file);

    if (!out.openedOk())
        return false;

    // FileOutputStream on an existing file writes from its end; moving to 0 and truncating
    // replaces an earlier sheet instead of appending to it.
    out.setPosition(0);
    out.truncate();
    return juce::PNGImageFormat().writeImageToStream(image, out);
}
} // namespace

int main(int argc, char* argv[])
{
    // Sets up JUCE's GUI side, which the look-and-feels, fonts and components need, for as long as
    // main runs.
    juce::ScopedJuceInitialiser_GUI gui;

    if (argc != 2)
    {
        std::cerr << "usage: tarnwick-contact-sheet <output directory>" << std::endl;
        return 1;
    }

    // A relative argument is resolved from the working directory; getChildFile takes an absolute
    // one as it is.
    const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);

    // An existing directory counts as success, so reruns into the same directory work.
    if (!dir.createDirectory())
    {
        std::cerr << "cannot create " << dir.getFullPathName() << std::endl;
        return 1;
    }

    // Each name becomes contact-sheet-<name>.png, e.g. contact-sheet-send-vorn.png.
    const std::pair<const char*, juce::Image (*)()> editions[] = {{"send-vorn", sendVorn},
                                                                  {"receiver-vorn", receiverVorn},
                                                                  {"send", sendBase},
                                                                  {"receiver", receiverBase}};

    for (const auto& [name, draw] : editions)
    {
        const auto file = dir.getChildFile(juce::String("contact-sheet-") + name + ".png");

        // Stops at the first file that fails; sheets written before it stay on disk.
        if (!write(draw(), file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << std::endl;
            return 1;
        }

        std::cout << file.getFullPathName() << std::endl;
    }

    // Reached only on success; the error returns above leave the default look-and-feel as it is.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    return 0;
}
