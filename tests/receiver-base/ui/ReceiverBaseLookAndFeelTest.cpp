/*
 * Renders the receiver-base look-and-feel's drawing calls into images and compares them pixel for
 * pixel with resource images drawn directly, or checks that nothing was drawn. Most tests share
 * one fixture-owned CustomLookAndFeel and hand it throwaway sliders and toggles whose names and
 * properties select the artwork. Tests that need missing artwork build a second look-and-feel over
 * a resource table with entries hidden.
 */
#include <gtest/gtest.h>

#include "receiver-base/ui/CustomLookAndFeel.h"
#include "resources/ReceiverBaseResources.h"
#include "send/widgets/VUMeter.h"
#include "tests/support/UiTestSupport.h"

namespace
{
using namespace tarnwick::test;
using tarnwick::base::receiver::CustomLookAndFeel;
namespace BinaryData = tarnwick::base::receiver::BinaryData;

class ReceiverBaseLookAndFeel : public ::testing::Test
{
protected:
    // The slider only carries a name, and the name is what selects the filmstrip; the rotary
    // angles stay at -2.4 and 2.4 for every case.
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
    static void setUpThreshold(juce::Slider& slider, const char* name, double value)
    {
        slider.setName(name);
        slider.setNormalisableRange({-50.0, 0.0, 1.0, 1.2});
        slider.setValue(value, juce::dontSendNotification);
    }

    // The position argument stays at 7 for every value, so any change in the result can only come
    // from the slider's own value. Taking the look-and-feel as a parameter lets tests pass one
    // built with hidden resources.
    juce::Image drawThreshold(CustomLookAndFeel& lf, double value)
    {
        juce::Slider slider(juce::Slider::LinearVertical, juce::Slider::TextBoxBelow);
        setUpThreshold(slider, "Threshold", value);
        return render(300, 400,
                      [&](juce::Graphics& g)
                      {
                          lf.drawLinearSlider(g, 100, 50, 80, 120, 7.0f, 0.0f, 120.0f,
                                              juce::Slider::LinearVertical, slider);
                      });
    }

    // Draws the toggle as highlighted and pressed. The property is set only when joined holds a
    // value, so std::nullopt leaves it absent rather than false.
    juce::Image toggle(const char* name, const char* text, bool on, std::optional<bool> joined,
                       int w, int h)
    {
        juce::ToggleButton button(text);
        button.setName(name);
        button.setToggleState(on, juce::dontSendNotification);
        button.setSize(w, h);

        if (joined)
            button.getProperties().set("psyncJoined", *joined);

        return render(
            w, h, [&](juce::Graphics& g) { lookAndFeel.drawToggleButton(g, button, true, true); });
    }

    CustomLookAndFeel lookAndFeel;
};

// Frames are 1-based: proportion 0 expects frame 1 and proportion 1 the strip's last frame. Amount
// at 0.25 expects frame 60, and at 0.5 frame 125 of 256.
TEST_F(ReceiverBaseLookAndFeel, KnobsStepOverTheirFilmstrips)
{
    struct Case
    {
        const char* name;
        float proportion;
        const char* prefix;
        int size, frame, lastFrame;
    };

    const Case cases[] = {
        {"Amount", 0.0f, "amount_", 241, 1, 256},    {"Amount", 0.25f, "amount_", 241, 60, 256},
        {"Amount", 0.5f, "amount_", 241, 125, 256},  {"Amount", 1.0f, "amount_", 241, 256, 256},
        {"Attack", 0.0f, "attack_", 120, 1, 128},    {"Attack", 0.5f, "attack_", 120, 64, 128},
        {"Attack", 1.0f, "attack_", 120, 128, 128},  {"Release", 0.0f, "release_", 120, 1, 128},
        {"Release", 0.5f, "release_", 120, 64, 128}, {"Release", 1.0f, "release_", 120, 128, 128}};

    for (const auto& c : cases)
        EXPECT_TRUE(showsFrame(rotary(c.name, c.proportion, c.size, c.size),
                               BinaryData::getNamedResource, c.prefix, 4, c.frame, c.lastFrame))
            << c.name << " at " << c.proportion;
}

// Names must match exactly. "Threshold" is a linear fader, and an empty, unknown or lower-case
// name leaves the knob image blank.
TEST_F(ReceiverBaseLookAndFeel, OtherKnobsAreNotDrawn)
{
    for (const auto* name : {"Threshold", "", "BigKnob", "amount"})
        EXPECT_TRUE(isBlank(rotary(name, 0.5f, 120, 120))) << name;
}

TEST_F(ReceiverBaseLookAndFeel, ThresholdFaderIsDrawnOverItsScaleAtFixedSizes)
{
    // Frames are 57 x 205 and the scale 25 x 305: the fader is 70 x 255 centred on x 140, the
    // scale 26 x 186 at (127, 83), whatever the slider's height.
    for (const auto& [value, frame] : {std::pair{-35.0, 30}, std::pair{0.0, 128}})
    {
        // -35 dB expects frame 30 and 0 dB frame 128. The fader's x of 105 is the slider
        // rectangle's centre, 100 + 80 / 2 = 140, less half of 70. The scale's 127 is 140 less
        // half of 26. The scale is drawn first so the fader covers it.
        const auto knob =
            decode(BinaryData::getNamedResource, frameName("threshold_", 4, frame).c_str());
        const auto scale = decode(BinaryData::getNamedResource, "threshold_scale_png");
        const auto expected = render(300, 400,
                                     [&](juce::Graphics& g)
                                     {
                                         g.drawImage(scale, 127, 83, 26, 186, 0, 0, 25, 305);
                                         g.drawImage(knob, 105, 50, 70, 255, 0, 0, 57, 205);
                                     });
        EXPECT_TRUE(samePixels(drawThreshold(lookAndFeel, value), expected)) << value << " dB";
    }
}

// Hiding either the scale or the -35 dB frame blanks the whole control, so neither part is drawn
// alone.
TEST_F(ReceiverBaseLookAndFeel, ThresholdNeedsBothFaderAndScale)
{
    for (const auto* hidden : {"threshold_scale_png", "threshold_0030_png"})
    {
        ReducedTable table(BinaryData::table, {hidden});
        CustomLookAndFeel reduced(table.table());
        EXPECT_TRUE(isBlank(drawThreshold(reduced, -35.0))) << hidden;
    }
}

// Sync picks its image from its state and the joined property. Joined gives the parameters-on or
// parameters-off image, and on with joined false or absent gives the active image. ReceiverSync
// when on ignores joined false.
TEST_F(ReceiverBaseLookAndFeel, ReceiverAndSyncToggles)
{
    struct Case
    {
        const char* name;
        bool on;
        std::optional<bool> joined;
        const char* image;
    };

    const Case cases[] = {{"Receiver2", true, std::nullopt, "recButtonOn_png"},
                          {"Receiver2", false, std::nullopt, "recButtonOff_png"},
                          {"ReceiverSync", true, false, "recButtonOn_png"},
                          {"Sync", false, true, "SyncParamsOff_png"},
                          {"Sync", true, true, "SyncParamsOn_png"},
                          {"Sync", true, false, "SyncButtonACT_png"},
                          {"Sync", true, std::nullopt, "SyncButtonACT_png"}};

    for (const auto& c : cases)
        EXPECT_TRUE(showsImage(toggle(c.name, "", c.on, c.joined, 75, 55),
                               BinaryData::getNamedResource, c.image))
            << c.name << (c.on ? " on" : " off");
}

// Any other toggle is a switch image at (0, 7), with its text centred in the 20 rows below row 40.
// The text uses the default toggle text colour and the look-and-feel's 12-point font.
TEST_F(ReceiverBaseLookAndFeel, OtherTogglesAreSwitchesWithACaption)
{
    const auto on = decode(BinaryData::getNamedResource, "switchButtonOn_png");
    const auto font = lookAndFeel.getMontserratFont(12.0f);
    const auto textColour = juce::ToggleButton().findColour(juce::ToggleButton::textColourId);

    const auto expected = render(50, 60,
                                 [&](juce::Graphics& g)
                                 {
                                     g.drawImageAt(on, 0, 7);
                                     g.setColour(textColour);
                                     g.setFont(font);
                                     g.drawText("BYPASS", juce::Rectangle<int>(0, 40, 50, 20),
                                                juce::Justification::centred, false);
                                 });
    EXPECT_TRUE(samePixels(toggle("", "BYPASS", true, std::nullopt, 50, 60), expected));

    // At 15 rows there is no room for the switch, so only the caption is expected, centred over
    // the whole button.
    const auto textOnly = render(50, 15,
                                 [&](juce::Graphics& g)
                                 {
                                     g.setColour(textColour);
                                     g.setFont(font);
                                     g.drawText("BYPASS", juce::Rectangle<int>(0, 0, 50, 15),
                                                juce::Justification::centred, false);
                                 });
    EXPECT_TRUE(samePixels(toggle("", "BYPASS", true, std::nullopt, 50, 15), textOnly));
    // Without this check, the comparison above could pass on two empty images.
    EXPECT_FALSE(isBlank(textOnly));

    // With the off image hidden and the button left off, the switch area stays blank but the
    // caption is still drawn.
    ReducedTable table(BinaryData::table, {"switchButtonOff_png"});
    CustomLookAndFeel reduced(table.table());
    juce::ToggleButton button("BYPASS");
    button.setSize(50, 60);
    const auto withoutImage = render(
        50, 60, [&](juce::Graphics& g) { reduced.drawToggleButton(g, button, false, false); });
    EXPECT_TRUE(isBlank(withoutImage.getClippedImage({0, 0, 50, 40})));
    EXPECT_FALSE(isBlank(withoutImage.getClippedImage({0, 40, 50, 20})));
}

// Both probe pixels lie where an arrow would be drawn. They must show the box's own fill, with and
// without the compact property.
TEST_F(ReceiverBaseLookAndFeel, ComboBoxesHaveNoArrowAndCompactOnesOpenUpwards)
{
    juce::ComboBox plain, compact;
    compact.getProperties().set("tkCompactCombo", true);

    for (auto* box : {&plain, &compact})
    {
        box->setSize(150, 23);
        const auto image = render(150, 23,
                                  [&](juce::Graphics& g) {
                                      lookAndFeel.drawComboBox(g, 150, 23, false, 0, 0, 0, 0, *box);
                                  });
        EXPECT_EQ(image.getPixelAt(149, 1), juce::Colour(0xff1a1a1a));
        EXPECT_EQ(image.getPixelAt(135, 11), juce::Colour(0xff1a1a1a));
    }

    juce::Label label;
    // The compact label covers the whole box and its popup opens upwards. The plain label is inset
    // to 120 x 21 at (1, 1).
    lookAndFeel.positionComboBoxText(compact, label);
    EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(0, 0, 150, 23));
    EXPECT_EQ(
        lookAndFeel.getOptionsForComboBoxPopupMenu(compact, label).getPreferredPopupDirection(),
        juce::PopupMenu::Options::PopupDirection::upwards);
    lookAndFeel.positionComboBoxText(plain, label);
    EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(1, 1, 120, 21));
}

TEST_F(ReceiverBaseLookAndFeel, MenuSeparatorsAreNotDrawn)
{
    const auto separator =
        render(220, 30,
               [&](juce::Graphics& g)
               {
                   // The third argument marks the item as a separator; even an active separator
                   // must leave the image blank.
                   lookAndFeel.drawPopupMenuItem(g, {0, 10, 200, 8}, true, true, false, false,
                                                 false, {}, {}, nullptr, nullptr);
               });
    EXPECT_TRUE(isBlank(separator));
}

TEST_F(ReceiverBaseLookAndFeel, SlidersKeepTheFrameworksLayout)
{
    juce::Slider slider(juce::Slider::LinearVertical, juce::Slider::TextBoxBelow);
    slider.setName("Threshold");
    slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 70, 16);
    slider.setSize(80, 295);
    juce::LookAndFeel_V4 framework;
    // Only sliderBounds is compared with LookAndFeel_V4, for a Threshold slider with a 70 x 16
    // text box below.
    EXPECT_EQ(lookAndFeel.getSliderLayout(slider).sliderBounds,
              framework.getSliderLayout(slider).sliderBounds);
}

TEST(ReceiverBaseVUMeter, DrawsThisModulesOwnFrames)
{
    // The meter takes this module's resource getter. The frame is checked to be 199 wide so that,
    // drawn at the origin over the background colour, it spans the whole meter.
    tarnwick::VUMeter meter(BinaryData::getNamedResource);
    meter.setSize(199, 129);
    const auto frame = decode(BinaryData::getNamedResource, "vu_0085_png");
    EXPECT_EQ(frame.getWidth(), 199);
    const auto expected = render(199, 129,
                                 [&](juce::Graphics& g)
                                 {
                                     g.fillAll(juce::Colour(tarnwick::VUMeter::backgroundColour));
                                     g.drawImageAt(frame, 0, 0);
                                 });
    EXPECT_TRUE(samePixels(snapshot(meter), expected));
}

} // namespace
