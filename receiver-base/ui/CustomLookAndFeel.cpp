/*
 * Draws the base Receiver's controls from filmstrips and images, choosing how by each component's
 * name or button text. Rotary knobs get a filmstrip frame from chooseRotaryFrame. The Threshold
 * fader, receive-channel buttons, sync toggle and captioned switches are drawn here, each from
 * image slots filled by a load helper just before drawing. The linear-slider and toggle-button
 * paths catch std::exception, so a failed draw leaves that control blank instead of throwing out
 * of paint.
 */
#include "receiver-base/ui/CustomLookAndFeel.h"

#include "resources/ReceiverBaseResources.h"
#include "send/widgets/FrameRules.h"

#include <exception>

namespace tarnwick::base::receiver
{

// Delegates to the table constructor with this module's generated resource table.
CustomLookAndFeel::CustomLookAndFeel() : CustomLookAndFeel(BinaryData::table) {}

CustomLookAndFeel::CustomLookAndFeel(const ResourceTable& table)
    : FilmstripLookAndFeel(table, {.fonts = Fonts::byName,
                                   .menus = Menus::flatWithoutSeparators,
                                   .comboBoxes = ComboBoxes::flatWithoutArrow,
                                   .compactComboBoxes = true})
{
}

CustomLookAndFeel::~CustomLookAndFeel() = default;

// Matched by slider name, so a knob whose name differs from these three gets no frame.
std::optional<FilmstripLookAndFeel::FrameChoice>
CustomLookAndFeel::chooseRotaryFrame(juce::Slider& slider, float proportion)
{
    // Each knob moves in a fixed number of steps spread over its filmstrip.
    if (nameIs(slider, "Amount"))
        return FrameChoice{&amountFrames, frames::quantised(proportion, 47, 255) + 1};

    if (nameIs(slider, "Attack"))
        return FrameChoice{&attackFrames, frames::quantised(proportion, 98, 127) + 1};

    if (nameIs(slider, "Release"))
        return FrameChoice{&releaseFrames, frames::quantised(proportion, 194, 127) + 1};

    // Any other rotary slider gets no frame choice.
    return std::nullopt;
}

void CustomLookAndFeel::drawUnknownRotarySlider(juce::Graphics&, int, int, int, int, float, float,
                                                float, juce::Slider&)
{
    // This editor has no other knobs; anything else stays undrawn.
}

void CustomLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height,
                                         float sliderPos, float minSliderPos, float maxSliderPos,
                                         juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // A std::exception while drawing is swallowed; the fader stays undrawn instead of the
    // exception leaving paint.
    try
    {
        // Only the slider named Threshold gets the image fader; every other linear slider uses the
        // stock V4 drawing.
        if (nameIs(slider, "Threshold"))
            drawThreshold(g, x, y, width, slider);
        else
            LookAndFeel_V4::drawLinearSlider(g, x, y, width, height, sliderPos, minSliderPos,
                                             maxSliderPos, style, slider);
    }
    catch (const std::exception&)
    {
    }
}

void CustomLookAndFeel::drawThreshold(juce::Graphics& g, int x, int y, int width,
                                      juce::Slider& slider)
{
    // The fader and its scale keep their own sizes (255 and 186 pixels high) whatever the
    // slider's height; only its x, y and width place them.
    const auto frame =
        frames::proportional((float) slider.valueToProportionOfLength(slider.getValue()));
    // The frame follows the value's proportion of the slider's length, so a skewed range steps by
    // knob position, not raw value.
    const auto* knob = loadFrame(thresholdFrames, frame);
    loadThresholdScale();
    const auto* scale = thresholdScaleImage.get();

    // If either image is missing, nothing is drawn rather than half a fader.
    if (knob == nullptr || scale == nullptr)
        return;

    const auto cx = x + width / 2;
    // Each width keeps the image's aspect at a 255-pixel height; e.g. a 64 x 512 frame gives 255 /
    // 512 * 64 = 31 pixels.
    const auto knobWidth = (int) (255.0f / (float) knob->getHeight() * (float) knob->getWidth());
    const auto scaleWidth = (int) (255.0f / (float) scale->getHeight() * (float) scale->getWidth());

    // The scale starts 33 pixels below the top, is 186 high and widened by 1.33, and its left edge
    // sits 2.5 pixels left of the half-width offset; e.g. scaleWidth 30 draws 39 wide.
    g.drawImage(*scale, (int) ((double) (cx - scaleWidth / 2) - 2.5), (int) (y + 33.0),
                (int) (scaleWidth * 1.33), 186, 0, 0, scale->getWidth(), scale->getHeight());
    // Drawn after the scale so the knob sits on top, centred on cx with its top at y.
    g.drawImage(*knob, cx - knobWidth / 2, y, knobWidth, 255, 0, 0, knob->getWidth(),
                knob->getHeight());
}

void CustomLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // Same catch-all as the slider path: a throwing draw leaves the button blank.
    try
    {
        const bool on = button.getToggleState();
        const auto bounds = button.getLocalBounds();

        // Checked before Sync, so a name containing both is drawn as a receive-channel button.
        if (nameContains(button, "Receiver"))
        {
            loadReceiverButtonImages();
            drawCentred(g, on ? receiverButtonOnImage.get() : receiverButtonOffImage.get(), bounds);
            return;
        }

        if (nameContains(button, "Sync"))
        {
            loadSyncImages();
            // A missing psyncJoined property counts as not joined.
            const bool joined = button.getProperties().getWithDefault("psyncJoined", false);
            // Off always shows the off image; when on, joined shows the on image and not joined
            // the active image.
            const auto* image =
                !on ? syncOffImage.get() : (joined ? syncOnImage.get() : syncActiveImage.get());
            drawCentred(g, image, bounds);
            return;
        }

        // A switch with its caption in a strip underneath; the caption shows even when the
        // switch image is missing.
        loadSwitchImages();
        // The caption strip is at most captionHeight; a 15-pixel button gives the caption all 15
        // rows and the switch image zero height.
        const auto strip = juce::jmin(bounds.getHeight(), captionHeight);
        drawCentred(g, on ? switchOnImage.get() : switchOffImage.get(),
                    bounds.withHeight(juce::jmax(0, bounds.getHeight() - captionHeight)));
        g.setColour(button.findColour(juce::ToggleButton::textColourId));
        g.setFont(getMontserratFont(12.0f));
        // The caption fills the bottom strip; e.g. a 60-pixel button draws the image in rows 0 to
        // 39 and the caption in rows 40 to 59.
        g.drawText(button.getButtonText(), bounds.withTop(bounds.getHeight() - strip),
                   juce::Justification::centred, false);
    }
    catch (const std::exception&)
    {
    }
}

// The load helpers fill slots by resource name; draw code runs right after them on every paint.
void CustomLookAndFeel::loadThresholdScale()
{
    loadImage(thresholdScaleImage, "threshold_scale_png");
}

void CustomLookAndFeel::loadSwitchImages()
{
    loadImage(switchOnImage, "switchButtonOn_png");
    loadImage(switchOffImage, "switchButtonOff_png");
}

void CustomLookAndFeel::loadReceiverButtonImages()
{
    loadImage(receiverButtonOnImage, "recButtonOn_png");
    loadImage(receiverButtonOffImage, "recButtonOff_png");
}

// Three images, one for each sync state: off, on and joined, on and not joined.
void CustomLookAndFeel::loadSyncImages()
{
    loadImage(syncOnImage, "SyncParamsOn_png");
    loadImage(syncActiveImage, "SyncButtonACT_png");
    loadImage(syncOffImage, "SyncParamsOff_png");
}

} // namespace tarnwick::base::receiver
