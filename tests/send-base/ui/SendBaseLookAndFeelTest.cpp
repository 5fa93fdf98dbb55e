/*
 * Renders parts of CustomLookAndFeel into images and compares them with the embedded resources or
 * with the stock LookAndFeel_V4. The fixture holds one custom and one framework look-and-feel.
 * gate() draws a vertical slider named "Gate" at a chosen value. toggle() draws a 75 by 55 toggle
 * button with a given name and state through whichever look-and-feel it is given. The tests check
 * the gate's filmstrip frame and layout, that every toggle uses the bus button images, that a
 * missing image draws nothing, that knobs, menus and combo boxes match the framework, and the
 * label font.
 */
#include <gtest/gtest.h>

#include "resources/SendBaseResources.h"
#include "send-base/ui/CustomLookAndFeel.h"
#include "tests/support/UiTestSupport.h"

namespace
{
using namespace tarnwick::test;
using tarnwick::base::send::CustomLookAndFeel;
namespace BinaryData = tarnwick::base::send::BinaryData;

class SendBaseLookAndFeel : public ::testing::Test
{
protected:
    juce::Image gate(double value)
    {
        // The range -80 to 20 is wider than the gate parameter's, so values beyond the filmstrip's
        // span can be drawn.
        juce::Slider slider(juce::Slider::LinearVertical, juce::Slider::TextBoxBelow);
        slider.setName("Gate");
        slider.setRange(-80.0, 20.0);
        slider.setValue(value, juce::dontSendNotification);
        return render(80, 448,
                      [&](juce::Graphics& g)
                      {
                          // Every case passes the same slider position and track ends, so the
                          // frames differing between cases show that the frame is picked from the
                          // slider's value.
                          lookAndFeel.drawLinearSlider(g, 0, 0, 80, 448, 3.0f, 0.0f, 448.0f,
                                                       juce::Slider::LinearVertical, slider);
                      });
    }

    juce::Image toggle(juce::LookAndFeel& lf, const char* name, bool on)
    {
        juce::ToggleButton button(name);
        button.setName(name);
        button.setToggleState(on, juce::dontSendNotification);
        button.setSize(75, 55);
        return render(75, 55,
                      [&](juce::Graphics& g) { lf.drawToggleButton(g, button, true, false); });
    }

    CustomLookAndFeel lookAndFeel;
    juce::LookAndFeel_V4 framework;
};

TEST_F(SendBaseLookAndFeel, GateShowsItsOwnFilmstrip)
{
    // -60 gives frame 0 and 0 gives frame 128, so -30 falls halfway at 64; -70 lies below the
    // range and stays on frame 0.
    const std::pair<double, int> cases[] = {{-60.0, 0}, {-30.0, 64}, {0.0, 128}, {-70.0, 0}};

    for (const auto& [value, frame] : cases)
        EXPECT_TRUE(
            showsFrame(gate(value), BinaryData::getNamedResource, "GATE_knob_", 5, frame, 128))
            << value << " dB";
}

TEST_F(SendBaseLookAndFeel, GateTrackIsFortyPixelsWide)
{
    // The text box is set to 70 by 16, so the layout has a known box to place below the track.
    juce::Slider slider(juce::Slider::LinearVertical, juce::Slider::TextBoxBelow);
    slider.setName("Gate");
    slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 70, 16);
    slider.setSize(80, 240);
    const auto layout = lookAndFeel.getSliderLayout(slider);
    // The track is 40 wide and centred, (80 - 40) / 2 = 20, and 240 - 16 = 224 high; the box is
    // also centred, at (80 - 70) / 2 = 5.
    EXPECT_EQ(layout.sliderBounds, juce::Rectangle<int>(20, 0, 40, 224));
    EXPECT_EQ(layout.textBoxBounds, juce::Rectangle<int>(5, 224, 70, 16));
}

TEST_F(SendBaseLookAndFeel, EveryToggleIsABusButton)
{
    // The names include an empty one and the names of other switches: each of them must get the
    // same on and off images.
    for (const auto* name : {"Send0", "Send3", "", "CompLimitSwitch", "DirectionSwitch"})
    {
        EXPECT_TRUE(showsImage(toggle(lookAndFeel, name, true), BinaryData::getNamedResource,
                               "sendButtonOnv2_png"))
            << name;
        EXPECT_TRUE(showsImage(toggle(lookAndFeel, name, false), BinaryData::getNamedResource,
                               "sendButtonOffv2_png"))
            << name;
    }
}

TEST_F(SendBaseLookAndFeel, MissingButtonImageDrawsNothing)
{
    // The table lacks only the on image, so the on state must draw nothing while the off state
    // still draws its picture.
    ReducedTable table(BinaryData::table, {"sendButtonOnv2_png"});
    CustomLookAndFeel reduced(table.table());
    EXPECT_TRUE(isBlank(toggle(reduced, "Send1", true)));
    EXPECT_FALSE(isBlank(toggle(reduced, "Send1", false)));
}

TEST_F(SendBaseLookAndFeel, KnobsMenusAndComboBoxesAreTheFrameworks)
{
    juce::Slider knob;
    knob.setName("BigKnob");
    auto knobWith = [&](juce::LookAndFeel& lf)
    {
        return render(80, 80,
                      [&](juce::Graphics& g)
                      { lf.drawRotarySlider(g, 0, 0, 80, 80, 0.3f, -2.4f, 2.4f, knob); });
    };
    // Pixel-for-pixel equality with the framework drawing the same arguments means the custom
    // class leaves rotary sliders alone.
    EXPECT_TRUE(samePixels(knobWith(lookAndFeel), knobWith(framework)));

    auto menuWith = [&](juce::LookAndFeel& lf)
    {
        return render(120, 48,
                      [&](juce::Graphics& g)
                      {
                          lf.drawPopupMenuBackground(g, 120, 48);
                          lf.drawPopupMenuItem(g, {0, 0, 120, 24}, false, true, true, false, false,
                                               "Item", {}, nullptr, nullptr);
                      });
    };
    EXPECT_TRUE(samePixels(menuWith(lookAndFeel), menuWith(framework)));

    juce::ComboBox box;
    box.setSize(100, 24);
    auto comboWith = [&](juce::LookAndFeel& lf)
    {
        return render(100, 24,
                      [&](juce::Graphics& g)
                      { lf.drawComboBox(g, 100, 24, false, 0, 0, 100, 24, box); });
    };
    EXPECT_TRUE(samePixels(comboWith(lookAndFeel), comboWith(framework)));
    // The popup menu font height must match as well, since it affects menu layout and not just
    // pixels.
    EXPECT_FLOAT_EQ(lookAndFeel.getPopupMenuFont().getHeight(),
                    framework.getPopupMenuFont().getHeight());
}

TEST_F(SendBaseLookAndFeel, LabelsAreMontserratTwelve)
{
    // Clearing the cache before construction means the font has to come from the typeface this
    // look-and-feel loads, not one cached earlier in the run.
    juce::Typeface::clearTypefaceCache();
    CustomLookAndFeel fresh;
    juce::Label label;
    const auto font = fresh.getLabelFont(label);
    EXPECT_FLOAT_EQ(font.getHeight(), 12.0f);
    ASSERT_NE(font.getTypefacePtr(), nullptr);
    EXPECT_EQ(font.getTypefacePtr()->getName(), "Montserrat");
}

} // namespace
