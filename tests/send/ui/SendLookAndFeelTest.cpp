/*
 * Draws sliders, toggles, combo boxes and popup menus through CustomLookAndFeel into images and
 * compares the pixels with the embedded resource images or with what LookAndFeel_V4 draws. Knobs
 * and the gate are checked by which numbered frame of an image series appears, toggles by which
 * whole image appears, and the combo box and menu by single pixel colours. The fixture's helpers
 * build a named component and render one draw call at a given size; rotary and linear take the
 * look-and-feel as an argument, so the same helper also draws the framework's version for
 * comparison. ReducedTable supplies a resource table with chosen entries removed and counts
 * lookups, for the missing-frame and decode-once tests.
 */
#include <gtest/gtest.h>

#include "resources/SendVornResources.h"
#include "send/ui/CustomLookAndFeel.h"
#include "tests/support/UiTestSupport.h"

namespace
{
using namespace tarnwick::test;
using tarnwick::vorn::send::CustomLookAndFeel;
namespace BinaryData = tarnwick::vorn::send::BinaryData;

class SendLookAndFeel : public ::testing::Test
{
protected:
    // Draws at the origin with start and end angles of -2.4 and 2.4 radians; proportion is the
    // knob position from 0 to 1.
    juce::Image rotary(juce::LookAndFeel& lookAndFeel, const char* name, float proportion, int w,
                       int h)
    {
        juce::Slider slider;
        slider.setName(name);
        return render(
            w, h,
            [&](juce::Graphics& g)
            { lookAndFeel.drawRotarySlider(g, 0, 0, w, h, proportion, -2.4f, 2.4f, slider); });
    }

    // The position arguments to drawLinearSlider are the same in every call, so a frame that
    // changes with value can only come from the slider's own value on its -80 to 20 range.
    juce::Image linear(juce::LookAndFeel& lookAndFeel, const char* name, double value, int w, int h)
    {
        juce::Slider slider(juce::Slider::LinearVertical, juce::Slider::TextBoxBelow);
        slider.setName(name);
        slider.setRange(-80.0, 20.0);
        slider.setValue(value, juce::dontSendNotification);
        return render(w, h,
                      [&](juce::Graphics& g)
                      {
                          lookAndFeel.drawLinearSlider(g, 0, 0, w, h, 10.0f, 0.0f, 20.0f,
                                                       juce::Slider::LinearVertical, slider);
                      });
    }

    // The button's size is set because drawToggleButton receives only the button, not bounds.
    juce::Image toggle(const char* name, bool on, int w, int h)
    {
        juce::ToggleButton button;
        button.setName(name);
        button.setToggleState(on, juce::dontSendNotification);
        button.setSize(w, h);
        return render(
            w, h, [&](juce::Graphics& g) { lookAndFeel.drawToggleButton(g, button, true, true); });
    }

    CustomLookAndFeel lookAndFeel;
};

TEST_F(SendLookAndFeel, KnobsShowTheFrameOfTheirPosition)
{
    struct Case
    {
        const char* name;
        float proportion;
        const char* prefix;
        int width, height, frame;
    };

    // Big and small knobs map the proportion across frames 0 to 128: 0.5 gives 64, and 64.5 / 128
    // gives 64.5, which rounds to 65. SendKnob shows only four frames, 19, 43, 85 and 107, for
    // positions 0, 1/3, 2/3 and 1; 1/6 lies half-way between the first two and shows the second.
    const Case cases[] = {{"BigKnob", 0.0f, "mediumKnob_", 214, 216, 0},
                          {"BigKnob", 0.5f, "mediumKnob_", 214, 216, 64},
                          {"BigKnob", 64.5f / 128.0f, "mediumKnob_", 214, 216, 65},
                          {"BigKnob", 1.0f, "mediumKnob_", 214, 216, 128},
                          {"SmallKnob", 0.5f, "smallKnob_", 106, 110, 64},
                          {"SmallKnob", 1.0f, "smallKnob_", 106, 110, 128},
                          {"SendKnob", 0.0f, "smallKnob_", 106, 110, 19},
                          {"SendKnob", 1.0f / 3.0f, "smallKnob_", 106, 110, 43},
                          {"SendKnob", 2.0f / 3.0f, "smallKnob_", 106, 110, 85},
                          {"SendKnob", 1.0f, "smallKnob_", 106, 110, 107},
                          {"SendKnob", 1.0f / 6.0f, "smallKnob_", 106, 110, 43}};

    for (const auto& c : cases)
        EXPECT_TRUE(showsFrame(rotary(lookAndFeel, c.name, c.proportion, c.width, c.height),
                               BinaryData::getNamedResource, c.prefix, 5, c.frame, 128))
            << c.name << " at " << c.proportion;
}

TEST_F(SendLookAndFeel, KnobNamesAreExactAndOthersAreTheFrameworks)
{
    juce::LookAndFeel_V4 framework;

    // Knob names must match exactly: other case, a trailing blank, part of a name or no name fall
    // back to the framework's drawing, which still draws something.
    for (const auto* name : {"bigknob", "BigKnob ", "Knob", ""})
    {
        const auto drawn = rotary(lookAndFeel, name, 0.5f, 106, 110);
        EXPECT_TRUE(samePixels(drawn, rotary(framework, name, 0.5f, 106, 110))) << name;
        EXPECT_FALSE(isBlank(drawn));
    }
}

TEST_F(SendLookAndFeel, GateShowsTheFrameOfItsValueInDecibels)
{
    // The frame follows the value across -60 to 0 dB: -30 is half-way and shows frame 64. Values
    // outside that span, -75 and 12, show the first and last frames.
    const std::pair<double, int> cases[] = {
        {-60.0, 0}, {-30.0, 64}, {0.0, 128}, {-75.0, 0}, {12.0, 128}};

    for (const auto& [value, frame] : cases)
        EXPECT_TRUE(showsFrame(linear(lookAndFeel, "Gate", value, 72, 400),
                               BinaryData::getNamedResource, "GATE_knob_", 5, frame, 128))
            << value << " dB";

    juce::LookAndFeel_V4 framework;
    // A linear slider with any other name is drawn exactly as the framework draws it.
    EXPECT_TRUE(samePixels(linear(lookAndFeel, "Threshold", -30.0, 72, 400),
                           linear(framework, "Threshold", -30.0, 72, 400)));
}

TEST_F(SendLookAndFeel, GateSitsOnACentredTrackOverItsValueBox)
{
    struct Case
    {
        int width, height, boxWidth, boxHeight;
        juce::Rectangle<int> track, box;
    };

    // The track is 36 wide and centred: (52 − 36) / 2 = 8 and (80 − 36) / 2 = 22. The box is
    // centred under the track even though TextBoxLeft was asked for: (80 − 70) / 2 = 5, and the
    // track height is 216 − 16 = 200. At a height of 10, less than the box, the track height is 0
    // and the box is centred vertically: (10 − 16) / 2 = -3.
    const Case cases[] = {{52, 216, 52, 16, {8, 0, 36, 200}, {0, 200, 52, 16}},
                          {80, 240, 70, 16, {22, 0, 36, 224}, {5, 224, 70, 16}},
                          {52, 10, 52, 16, {8, 0, 36, 0}, {0, -3, 52, 16}}};

    for (const auto& c : cases)
    {
        juce::Slider slider(juce::Slider::LinearVertical, juce::Slider::TextBoxLeft);
        slider.setName("Gate");
        slider.setTextBoxStyle(juce::Slider::TextBoxLeft, false, c.boxWidth, c.boxHeight);
        slider.setSize(c.width, c.height);
        const auto layout = lookAndFeel.getSliderLayout(slider);
        EXPECT_EQ(layout.sliderBounds, c.track) << c.width << " x " << c.height;
        EXPECT_EQ(layout.textBoxBounds, c.box) << c.width << " x " << c.height;
    }

    juce::Slider other(juce::Slider::LinearVertical, juce::Slider::TextBoxBelow);
    other.setSize(52, 216);
    juce::LookAndFeel_V4 framework;
    // Only the gate gets this layout; other linear sliders keep the framework's track bounds.
    EXPECT_EQ(lookAndFeel.getSliderLayout(other).sliderBounds,
              framework.getSliderLayout(other).sliderBounds);
}

TEST_F(SendLookAndFeel, TogglesShowButtonOrSwitchImagesByNameAndState)
{
    struct Case
    {
        const char* name;
        bool on;
        const char* image;
        int width, height;
    };

    // Names containing "Switch", matched case-sensitively, use the switch images; "switch" gets
    // the button image. DirectionSwitch shows the images the other way round, SwitchOFF when on.
    // Every other toggle uses ButtonON or ButtonOFF.
    const Case cases[] = {{"CompLimitSwitch", true, "SwitchONTWO_png", 58, 32},
                          {"CompLimitSwitch", false, "SwitchOFF_png", 58, 32},
                          {"DirectionSwitch", true, "SwitchOFF_png", 58, 32},
                          {"DirectionSwitch", false, "SwitchONTWO_png", 58, 32},
                          {"MySwitchToo", true, "SwitchONTWO_png", 58, 32},
                          {"CompButton", true, "ButtonON_png", 92, 60},
                          {"CompButton", false, "ButtonOFF_png", 92, 60},
                          {"SendBypassButton", true, "ButtonON_png", 92, 60},
                          {"switch", true, "ButtonON_png", 92, 60}};

    for (const auto& c : cases)
        EXPECT_TRUE(showsImage(toggle(c.name, c.on, c.width, c.height),
                               BinaryData::getNamedResource, c.image))
            << c.name << (c.on ? " on" : " off");
}

TEST_F(SendLookAndFeel, ToggleImageIsFittedAndCentred)
{
    const auto image = decode(BinaryData::getNamedResource, "ButtonON_png");
    // A box wider than the 92 x 60 image keeps it unscaled and centred: (192 − 92) / 2 = 50. A box
    // at half size scales the whole image down into 46 x 30.
    const auto wide = render(192, 60, [&](juce::Graphics& g) { g.drawImageAt(image, 50, 0); });
    EXPECT_TRUE(samePixels(toggle("CompButton", true, 192, 60), wide));

    const auto half =
        render(46, 30, [&](juce::Graphics& g) { g.drawImage(image, 0, 0, 46, 30, 0, 0, 92, 60); });
    EXPECT_TRUE(samePixels(toggle("CompButton", true, 46, 30), half));
}

TEST_F(SendLookAndFeel, ComboBoxHasAFlatBodyAndAnArrowZone)
{
    // Pairs of box width and arrow-zone width; the flat body ends one pixel before the zone and
    // the zone runs to the right edge, checked on row 1.
    const std::pair<int, int> cases[] = {{100, 20}, {200, 28}, {12, 2}};
    juce::ComboBox box;

    for (const auto& [width, zone] : cases)
    {
        const auto image =
            render(width, 24,
                   [&](juce::Graphics& g)
                   { lookAndFeel.drawComboBox(g, width, 24, false, 0, 0, 0, 0, box); });
        EXPECT_EQ(image.getPixelAt(0, 1), juce::Colour(0xff1a1a1a)) << width;
        EXPECT_EQ(image.getPixelAt(width - zone - 1, 1), juce::Colour(0xff1a1a1a)) << width;
        EXPECT_EQ(image.getPixelAt(width - zone, 1), juce::Colour(0xff242424)) << width;
        EXPECT_EQ(image.getPixelAt(width - 1, 1), juce::Colour(0xff242424)) << width;
    }

    const auto image = render(100, 24,
                              [&](juce::Graphics& g)
                              { lookAndFeel.drawComboBox(g, 100, 24, false, 0, 0, 0, 0, box); });
    // The white pixel is the arrow in the zone; the pixel five rows below it is plain zone colour.
    EXPECT_EQ(image.getPixelAt(90, 11), juce::Colours::white);
    EXPECT_EQ(image.getPixelAt(90, 16), juce::Colour(0xff242424));
}

TEST_F(SendLookAndFeel, PopupMenuIsFlatAndDark)
{
    const auto background =
        render(50, 40, [&](juce::Graphics& g) { lookAndFeel.drawPopupMenuBackground(g, 50, 40); });
    EXPECT_EQ(background.getPixelAt(0, 0), juce::Colour(0xff1a1a1a));
    EXPECT_EQ(background.getPixelAt(49, 39), juce::Colour(0xff1a1a1a));

    const auto separator =
        render(220, 30,
               [&](juce::Graphics& g)
               {
                   // A separator item: the line is one pixel thick at row 13 and runs from x 6 to
                   // 193, leaving six transparent pixels at each end of the 200-wide area.
                   lookAndFeel.drawPopupMenuItem(g, {0, 10, 200, 8}, true, true, false, false,
                                                 false, {}, {}, nullptr, nullptr);
               });
    const juce::Colour line(0xff3a3a3a);
    EXPECT_EQ(separator.getPixelAt(6, 13), line);
    EXPECT_EQ(separator.getPixelAt(193, 13), line);
    EXPECT_EQ(separator.getPixelAt(5, 13).getAlpha(), 0);
    EXPECT_EQ(separator.getPixelAt(194, 13).getAlpha(), 0);
    EXPECT_EQ(separator.getPixelAt(6, 12).getAlpha(), 0);
    EXPECT_EQ(separator.getPixelAt(6, 14).getAlpha(), 0);

    auto item = [&](bool active, bool highlighted)
    {
        return render(120, 24,
                      [&](juce::Graphics& g)
                      {
                          lookAndFeel.drawPopupMenuItem(g, {0, 0, 120, 24}, false, active,
                                                        highlighted, true, true, "Preset", "Ctrl+P",
                                                        nullptr, nullptr);
                      });
    };
    // The highlight fill appears only when the item is both active and highlighted; an inactive or
    // unhighlighted item leaves the corner transparent but still draws its text.
    EXPECT_EQ(item(true, true).getPixelAt(119, 0), juce::Colour(0xff2a2a2a));
    EXPECT_EQ(item(false, true).getPixelAt(119, 0).getAlpha(), 0);
    EXPECT_EQ(item(true, false).getPixelAt(119, 0).getAlpha(), 0);
    EXPECT_FALSE(isBlank(item(true, false)));
}

TEST_F(SendLookAndFeel, TextIsMontserratTwelveFromTheEmbeddedTypeface)
{
    // Fonts find the typeface by name; it has to stay registered while the look-and-feel lives.
    juce::Typeface::clearTypefaceCache();
    // Built after the cache is cleared, so the fonts below resolve only through the typeface this
    // look-and-feel registers itself.
    CustomLookAndFeel fresh;
    juce::Label label;
    juce::TextButton button;

    for (const auto& font :
         {fresh.getLabelFont(label), fresh.getTextButtonFont(button, 40), fresh.getPopupMenuFont()})
    {
        EXPECT_EQ(font.getTypefaceName(), "Montserrat");
        EXPECT_FLOAT_EQ(font.getHeight(), 12.0f);
        ASSERT_NE(font.getTypefacePtr(), nullptr);
        EXPECT_EQ(font.getTypefacePtr()->getName(), "Montserrat");
    }
}

TEST_F(SendLookAndFeel, MissingFrameDrawsNothingAndIsLookedUpAgain)
{
    // With the frame for -30 dB and ButtonOFF removed, that frame draws nothing, and a miss is not
    // remembered: the second paint looks it up again, giving 2 lookups. Frames still present draw
    // as usual.
    ReducedTable table(BinaryData::table, {"GATE_knob_00064_png", "ButtonOFF_png"});
    CustomLookAndFeel reduced(table.table());

    EXPECT_TRUE(isBlank(linear(reduced, "Gate", -30.0, 72, 400)));
    EXPECT_TRUE(isBlank(linear(reduced, "Gate", -30.0, 72, 400)));
    EXPECT_EQ(table.lookupsOf("GATE_knob_00064_png"), 2);
    EXPECT_TRUE(showsFrame(linear(reduced, "Gate", -60.0, 72, 400), BinaryData::getNamedResource,
                           "GATE_knob_", 5, 0, 128));

    juce::ToggleButton button;
    button.setName("EqButton");
    button.setSize(92, 60);
    button.setLookAndFeel(&reduced);
    // The look-and-feel is set on the button itself, so the snapshot paints through it: off needs
    // the removed ButtonOFF and is blank, on shows ButtonON.
    EXPECT_TRUE(isBlank(snapshot(button)));
    button.setToggleState(true, juce::dontSendNotification);
    EXPECT_TRUE(showsImage(snapshot(button), BinaryData::getNamedResource, "ButtonON_png"));
    button.setLookAndFeel(nullptr);
}

TEST_F(SendLookAndFeel, FramesAreDecodedOnce)
{
    // Nothing is removed; three renders of the same knob frame lead to one lookup, so the decoded
    // frame is kept and reused.
    ReducedTable table(BinaryData::table, {});
    CustomLookAndFeel counted(table.table());

    for (int i = 0; i < 3; ++i)
        rotary(counted, "BigKnob", 0.5f, 107, 108);

    EXPECT_EQ(table.lookupsOf("mediumKnob_00064_png"), 1);
}

} // namespace
