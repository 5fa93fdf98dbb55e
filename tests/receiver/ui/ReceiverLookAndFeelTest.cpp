/*
 * Checks that the receiver's CustomLookAndFeel picks embedded film-strip frames and button images
 * from a component's name and state, and passes other names to LookAndFeel_V4 unchanged. The
 * fixture builds a throwaway slider or toggle, names it and sets its value or state, then renders
 * one draw call into an image with render. showsFrame and showsImage check that image against a
 * resource from the receiver VORN table. Compact combo boxes, which carry the "tkCompactCombo"
 * property, are covered too, along with the Montserrat fonts and tables whose typeface is broken
 * or which lack an image.
 */
#include <gtest/gtest.h>

#include "receiver/ui/CustomLookAndFeel.h"
#include "resources/ReceiverVornResources.h"
#include "tests/support/UiTestSupport.h"

namespace
{
using namespace tarnwick::test;
using tarnwick::vorn::receiver::CustomLookAndFeel;
namespace BinaryData = tarnwick::vorn::receiver::BinaryData;

class ReceiverLookAndFeel : public ::testing::Test
{
protected:
    // Draws a knob that fills the whole image. The slider carries only a name, so the name and the
    // proportion argument are all the look-and-feel has to choose a frame from. The angles stay at
    // -2.4 and 2.4 radians in every case.
    juce::Image rotary(const char* name, float proportion, int w, int h)
    {
        juce::Slider slider;
        slider.setName(name);
        return render(
            w, h,
            [&](juce::Graphics& g)
            { lookAndFeel.drawRotarySlider(g, 0, 0, w, h, proportion, -2.4f, 2.4f, slider); });
    }

    // The "threshold" parameter's range: -50 to 0 dB, skew 1.2.
    juce::Image threshold(juce::LookAndFeel& lf, const char* name, double value)
    {
        // Builds a named vertical slider with the parameter's range and value, then draws it with
        // whichever look-and-feel is passed in, so the custom and framework drawings of one slider
        // can be compared.
        juce::Slider slider(juce::Slider::LinearVertical, juce::Slider::TextBoxBelow);
        slider.setName(name);
        slider.setNormalisableRange({-50.0, 0.0, 1.0, 1.2});
        slider.setValue(value, juce::dontSendNotification);
        return render(72, 400,
                      [&](juce::Graphics& g)
                      {
                          // sliderPos stays 3 for every value, so the differing frames the tests
                          // expect must come from the slider's own value and skewed range.
                          lf.drawLinearSlider(g, 0, 0, 72, 400, 3.0f, 0.0f, 400.0f,
                                              juce::Slider::LinearVertical, slider);
                      });
    }

    // joined has three states: nullopt leaves "psyncJoined" unset, and the tests treat that apart
    // from an explicit false.
    juce::Image toggle(const char* name, bool on, std::optional<bool> joined, int w, int h)
    {
        juce::ToggleButton button;
        button.setName(name);
        button.setToggleState(on, juce::dontSendNotification);
        button.setSize(w, h);

        if (joined)
            button.getProperties().set("psyncJoined", *joined);

        // Every case is drawn with highlighting off and the pressed-down flag on.
        return render(
            w, h, [&](juce::Graphics& g) { lookAndFeel.drawToggleButton(g, button, false, true); });
    }

    CustomLookAndFeel lookAndFeel;
};

TEST_F(ReceiverLookAndFeel, KnobsShowTheFrameOfTheirPosition)
{
    struct Case
    {
        const char* name;
        float proportion;
        const char* prefix;
        int width, height, frame;
    };

    // For most knobs the frame is proportion × 128: BigKnob at 0.5 gives 64 and SmallKnob at 1.0
    // gives 128. CarveKnob at 64.5/128 lands on 65, so a half frame rounds up. ReceiveKnob does
    // not follow this: 0 shows frame 19, 1 shows 107, and the thirds show 43 and 85.
    const Case cases[] = {{"BigKnob", 0.5f, "mediumKnob_", 214, 216, 64},
                          {"SmallKnob", 1.0f, "smallKnob_", 106, 110, 128},
                          {"CarveKnob", 0.5f, "smallKnob_", 106, 110, 64},
                          {"CarveKnob", 64.5f / 128.0f, "smallKnob_", 106, 110, 65},
                          {"ReceiveKnob", 0.0f, "smallKnob_", 106, 110, 19},
                          {"ReceiveKnob", 1.0f / 3.0f, "smallKnob_", 106, 110, 43},
                          {"ReceiveKnob", 2.0f / 3.0f, "smallKnob_", 106, 110, 85},
                          {"ReceiveKnob", 1.0f, "smallKnob_", 106, 110, 107}};

    for (const auto& c : cases)
        EXPECT_TRUE(showsFrame(rotary(c.name, c.proportion, c.width, c.height),
                               BinaryData::getNamedResource, c.prefix, 5, c.frame, 128))
            << c.name << " at " << c.proportion;

    // The receiver's look-and-feel has no special drawing for SendKnob, so its knob must match
    // LookAndFeel_V4's pixel for pixel.
    juce::LookAndFeel_V4 framework;
    juce::Slider send;
    send.setName("SendKnob");
    EXPECT_TRUE(samePixels(rotary("SendKnob", 0.5f, 106, 110),
                           render(106, 110,
                                  [&](juce::Graphics& g) {
                                      framework.drawRotarySlider(g, 0, 0, 106, 110, 0.5f, -2.4f,
                                                                 2.4f, send);
                                  })));
}

TEST_F(ReceiverLookAndFeel, ThresholdFollowsItsSkewedPosition)
{
    // With skew 1.2 the proportion is ((value + 50) / 50)^1.2, then scaled by 128 and rounded. For
    // -20 dB, 0.6^1.2 ≈ 0.542 gives frame 69. For -35 dB, 0.3^1.2 ≈ 0.236 gives frame 30.
    const std::pair<double, int> cases[] = {{-50.0, 0}, {0.0, 128}, {-35.0, 30}, {-20.0, 69}};

    for (const auto& [value, frame] : cases)
        EXPECT_TRUE(showsFrame(threshold(lookAndFeel, "Threshold", value),
                               BinaryData::getNamedResource, "GATE_knob_", 5, frame, 128))
            << value << " dB";

    // A slider named "Gate" gets no threshold drawing, so it must match the framework.
    juce::LookAndFeel_V4 framework;
    EXPECT_TRUE(
        samePixels(threshold(lookAndFeel, "Gate", -20.0), threshold(framework, "Gate", -20.0)));
}

TEST_F(ReceiverLookAndFeel, ThresholdSitsOnTheSameTrackAsTheSendsGate)
{
    juce::Slider slider(juce::Slider::LinearVertical, juce::Slider::TextBoxBelow);
    slider.setName("Threshold");
    slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 52, 16);
    slider.setSize(36, 216);
    // The 52-wide text box is centred under the 36-wide slider, so it starts at (36 - 52) / 2 =
    // -8. The slider keeps the 200 pixels above the 16-pixel box.
    const auto layout = lookAndFeel.getSliderLayout(slider);
    EXPECT_EQ(layout.sliderBounds, juce::Rectangle<int>(0, 0, 36, 200));
    EXPECT_EQ(layout.textBoxBounds, juce::Rectangle<int>(-8, 200, 52, 16));

    // Once renamed "Gate", the same slider must get exactly the framework's layout.
    slider.setName("Gate");
    juce::LookAndFeel_V4 framework;
    EXPECT_EQ(lookAndFeel.getSliderLayout(slider).sliderBounds,
              framework.getSliderLayout(slider).sliderBounds);
}

TEST_F(ReceiverLookAndFeel, SyncMeterAndOtherToggles)
{
    struct Case
    {
        const char* name;
        bool on;
        std::optional<bool> joined;
        const char* image;
        int width, height;
    };

    // For SyncButton, "psyncJoined" picks the on image: true gives SyncButtonON, while false or
    // unset gives SyncButtonACT. When the button is off it shows ButtonOFF whatever the property
    // says. CarveButton shows that the property set to true leaves another button's ButtonON in
    // place.
    const Case cases[] = {{"SyncButton", true, false, "SyncButtonACT_png", 92, 60},
                          {"SyncButton", true, std::nullopt, "SyncButtonACT_png", 92, 60},
                          {"SyncButton", true, true, "SyncButtonON_png", 92, 60},
                          {"SyncButton", false, true, "ButtonOFF_png", 92, 60},
                          {"SyncButton", false, false, "ButtonOFF_png", 92, 60},
                          {"MeterSwitch", true, std::nullopt, "SwitchONTWO_png", 58, 32},
                          {"MeterSwitch", false, std::nullopt, "SwitchOFF_png", 58, 32},
                          {"DirectionSwitch", true, std::nullopt, "ButtonON_png", 92, 60},
                          {"BypassButton", false, std::nullopt, "ButtonOFF_png", 92, 60},
                          {"CarveButton", true, true, "ButtonON_png", 92, 60}};

    for (const auto& c : cases)
        EXPECT_TRUE(showsImage(toggle(c.name, c.on, c.joined, c.width, c.height),
                               BinaryData::getNamedResource, c.image))
            << c.name << (c.on ? " on" : " off");
}

TEST_F(ReceiverLookAndFeel, CompactComboBoxFillsItselfWithCentredText)
{
    juce::ComboBox box;
    // Only a true "tkCompactCombo" switches a box to the compact layout. The next test checks that
    // unset and false do not.
    box.getProperties().set("tkCompactCombo", true);
    box.setSize(64, 18);
    juce::Label label;
    lookAndFeel.positionComboBoxText(box, label);
    EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(0, 0, 64, 18));
    EXPECT_EQ(label.getJustificationType(), juce::Justification::centred);
    EXPECT_EQ(label.getFont().getTypefaceName(), "Montserrat");
    EXPECT_FLOAT_EQ(label.getFont().getHeight(), 12.0f);
    EXPECT_EQ(lookAndFeel.getOptionsForComboBoxPopupMenu(box, label).getPreferredPopupDirection(),
              juce::PopupMenu::Options::PopupDirection::upwards);

    const auto image = render(64, 18,
                              [&](juce::Graphics& g)
                              { lookAndFeel.drawComboBox(g, 64, 18, false, 0, 0, 0, 0, box); });
    // The same fill reaches the right edge and also covers (57, 8), so nothing else is drawn over
    // the box's right-hand area.
    EXPECT_EQ(image.getPixelAt(63, 1), juce::Colour(0xff1a1a1a));
    EXPECT_EQ(image.getPixelAt(57, 8), juce::Colour(0xff1a1a1a));
}

TEST_F(ReceiverLookAndFeel, OtherComboBoxesKeepTheFrameworksPlacementAndTheArrow)
{
    // Runs once with the property unset and once with it false; both must behave like the
    // framework.
    for (const auto property : {std::optional<bool>(), std::optional<bool>(false)})
    {
        juce::ComboBox box;
        if (property)
            box.getProperties().set("tkCompactCombo", *property);
        box.setSize(202, 18);
        juce::Label label;
        lookAndFeel.positionComboBoxText(box, label);
        // The label is inset one pixel and ends at x 173, which leaves the right 29 pixels of the
        // 202-wide box free.
        EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(1, 1, 172, 16));
        EXPECT_FLOAT_EQ(label.getFont().getHeight(), 15.3f);
        EXPECT_NE(
            lookAndFeel.getOptionsForComboBoxPopupMenu(box, label).getPreferredPopupDirection(),
            juce::PopupMenu::Options::PopupDirection::upwards);

        const auto image = render(202, 18,
                                  [&](juce::Graphics& g) {
                                      lookAndFeel.drawComboBox(g, 202, 18, false, 0, 0, 0, 0, box);
                                  });
        EXPECT_EQ(image.getPixelAt(201, 1), juce::Colour(0xff242424));
    }
}

TEST_F(ReceiverLookAndFeel, FontsComeFromTheKeptTypeface)
{
    juce::Label label;
    juce::TextButton button;
    juce::ComboBox compact;
    compact.getProperties().set("tkCompactCombo", true);

    // Every font the look-and-feel hands out, including the compact combo box's, comes from one
    // loaded typeface at height 12.
    for (const auto& font :
         {lookAndFeel.getLabelFont(label), lookAndFeel.getTextButtonFont(button, 30),
          lookAndFeel.getPopupMenuFont(), lookAndFeel.getComboBoxFont(compact)})
    {
        EXPECT_FLOAT_EQ(font.getHeight(), 12.0f);
        // ASSERT ends the test on a null typeface before the next line dereferences it.
        ASSERT_NE(font.getTypefacePtr(), nullptr);
        EXPECT_EQ(font.getTypefacePtr()->getName(), "Montserrat");
    }
}

TEST_F(ReceiverLookAndFeel, UnusableTypefaceFallsBackToTheName)
{
    // The table keeps the real image lookup but is given bytes that are not a font, so no typeface
    // can be built from them.
    const tarnwick::ResourceTable broken{BinaryData::getNamedResource, "not a font", 10};
    CustomLookAndFeel fallback(broken);
    juce::Label label;
    juce::TextButton button;
    juce::ComboBox compact;
    compact.getProperties().set("tkCompactCombo", true);

    // Even without a usable typeface, each font must still name Montserrat at height 12.
    for (const auto& font : {fallback.getLabelFont(label), fallback.getTextButtonFont(button, 30),
                             fallback.getPopupMenuFont(), fallback.getComboBoxFont(compact)})
    {
        EXPECT_EQ(font.getTypefaceName(), "Montserrat");
        EXPECT_FLOAT_EQ(font.getHeight(), 12.0f);
    }
}

TEST_F(ReceiverLookAndFeel, MissingSyncImageDrawsNothingInThatState)
{
    // The reduced table leaves out "SyncButtonON_png", while the ACT image must still resolve.
    ReducedTable table(BinaryData::table, {"SyncButtonON_png"});
    CustomLookAndFeel reduced(table.table());
    juce::ToggleButton button;
    button.setName("SyncButton");
    button.setSize(92, 60);
    button.setToggleState(true, juce::dontSendNotification);
    // snapshot draws the button itself, so the reduced table is reached only through this
    // look-and-feel.
    button.setLookAndFeel(&reduced);

    EXPECT_TRUE(showsImage(snapshot(button), BinaryData::getNamedResource, "SyncButtonACT_png"));
    button.getProperties().set("psyncJoined", true);
    // Once the button is joined, its state needs the image the table lacks, and the button is
    // drawn blank rather than with some other image.
    EXPECT_TRUE(isBlank(snapshot(button)));
    button.setLookAndFeel(nullptr);
}

} // namespace
