/*
 * Paints the editor background images. Each public function creates an image with makeImage and
 * wraps it in a Canvas bound to an edition. It then draws the backdrop, the header, panels,
 * captions and scales at fixed editor coordinates, which have to match where the matching editor
 * places its controls. Canvas holds the Graphics context and the image size and has one method for
 * each kind of mark. Knob channel numbers are placed at a four-position knob's filmstrip frames,
 * and the base Receiver's threshold marks are placed through thresholdMarkY, which reproduces the
 * frame the look-and-feel shows for each value.
 */
#include "tools/resource-generator/Backgrounds.h"
#include "tools/resource-generator/Filmstrips.h"
#include "tools/resource-generator/Paint.h"

namespace tarnwick::gen
{

namespace
{
using Rect = juce::Rectangle<float>;

// Chooses which glyph header draws at its right end.
enum class Mark
{
    pulses,   // a Send: trigger pulses
    envelope, // a Receiver: a ducking envelope
};

class Canvas
{
public:
    // The Graphics context draws directly into the caller's image, so the image must outlive the
    // Canvas. The edition is held by reference and must outlive it too.
    Canvas(juce::Image& image, const Edition& editionIn)
        : g(image), edition(editionIn), width((float) image.getWidth()),
          height((float) image.getHeight())
    {
    }

    void backdrop()
    {
        g.setGradientFill(juce::ColourGradient(palette::window, 0.0f, 0.0f, palette::windowLow,
                                               0.0f, height, false));
        // The gradient fills the whole image, so backdrop has to be called before anything else is
        // drawn or it will cover it.
        g.fillAll();
    }

    void header(const juce::String& product, const juce::String& subtitle, Mark mark,
                bool accentLine = true)
    {
        // The header band is 92 pixels tall; every panel drawn by the functions below starts at y
        // 100 or lower down.
        const auto area = Rect(0.0f, 0.0f, width, 92.0f);
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xff202020), 0.0f, 0.0f,
                                               juce::Colour(0xff171717), 0.0f, area.getBottom(),
                                               false));
        g.fillRect(area);
        g.setColour(palette::panelEdge);
        // A one-pixel edge line is drawn at the band's bottom row.
        g.fillRect(area.withTop(area.getBottom() - 1.0f));

        if (accentLine)
        {
            // The accent line fades in from full transparency at the left edge, peaks at 85 %
            // opacity 18 % of the way across, drops to 25 % by 55 % and fades out again at the
            // right edge. It is drawn in the two rows directly under the band.
            juce::ColourGradient line(edition.accent.withAlpha(0.0f), 0.0f, 0.0f,
                                      edition.accent.withAlpha(0.0f), width, 0.0f, false);
            line.addColour(0.18, edition.accent.withAlpha(0.85f));
            line.addColour(0.55, edition.accent.withAlpha(0.25f));
            g.setGradientFill(line);
            g.fillRect(area.withTop(area.getBottom()).withHeight(2.0f));
        }

        drawText(g, "TARNWICK", {28.0f, 18.0f, 200.0f, 14.0f}, 11.0f, palette::dimText,
                 juce::Justification::centredLeft, 0.42f);

        // Narrow images get a smaller product name: the 333-pixel Send base uses 30, while the
        // 800- and 1000-pixel images use 34.
        const auto productFont = font(width < 400.0f ? 30.0f : 34.0f, 0.06f);
        // The name is measured so that its text box, and the edition pill after it, fit the actual
        // string rather than a fixed width.
        const auto productWidth = juce::GlyphArrangement::getStringWidth(productFont, product);
        g.setFont(productFont);
        g.setColour(palette::text);
        g.drawText(product, Rect(26.0f, 32.0f, productWidth + 8.0f, 38.0f),
                   juce::Justification::centredLeft, false);

        if (edition.tag.isNotEmpty())
        {
            // The name's box runs from x 26 to 34 plus the name's width, so the pill starts 2
            // pixels past the box and 10 pixels past the measured name.
            const auto pill = Rect(36.0f + productWidth, 42.0f, 52.0f, 20.0f);
            g.setColour(edition.accent.withAlpha(0.12f));
            g.fillRoundedRectangle(pill, 10.0f);
            g.setColour(edition.accent);
            g.drawRoundedRectangle(pill.reduced(0.5f), 10.0f, 1.2f);
            drawText(g, edition.tag, pill.translated(1.5f, 0.0f), 11.0f, edition.accent,
                     juce::Justification::centred, 0.3f);
        }

        drawText(g, subtitle, {28.0f, 68.0f, 260.0f, 14.0f}, 11.0f, palette::caption,
                 juce::Justification::centredLeft, 0.06f);

        // The mark sits 150 pixels in from the right edge and is 120 wide, which leaves a 30-pixel
        // margin.
        brandMark(Rect(width - 150.0f, 30.0f, 120.0f, 36.0f), mark);
    }

    void panel(Rect area)
    {
        // The shadow is painted before the panel's fill, so the fill covers the part of the shadow
        // that lies under the panel.
        softShadow(g, area, 10.0f, 6.0f, 0.35f, 2.0f);
        g.setGradientFill(juce::ColourGradient(palette::panel, 0.0f, area.getY(), palette::panelLow,
                                               0.0f, area.getBottom(), false));
        g.fillRoundedRectangle(area, 10.0f);
        g.setColour(palette::panelEdge);
        g.drawRoundedRectangle(area.reduced(0.5f), 10.0f, 1.0f);
        g.setColour(juce::Colours::white.withAlpha(0.03f));
        // A faint highlight is drawn two pixels below the top edge, inset 10 pixels at each end to
        // stay clear of the rounded corners.
        g.drawHorizontalLine((int) area.getY() + 2, area.getX() + 10.0f, area.getRight() - 10.0f);
    }

    void title(const juce::String& text, Rect area,
               juce::Justification justification = juce::Justification::centredLeft,
               float kerning = 0.26f)
    {
        drawText(g, text, area, 10.5f, palette::dimText, justification, kerning);
    }

    void caption(const juce::String& text, float centreX, float y, float w = 110.0f)
    {
        // The caption's 12-pixel box is centred on centreX, and y is the box's top rather than its
        // centre. For example, caption("GATE", 710, 553, 60) fills x 680 to 740 and y 553 to 565.
        drawText(g, text, Rect(w, 12.0f).withCentre({centreX, y + 6.0f}), 10.0f, palette::caption,
                 juce::Justification::centred, 0.16f);
    }

    void captionAt(const juce::String& text, Rect area, juce::Justification justification)
    {
        drawText(g, text, area, 10.0f, palette::caption, justification, 0.16f);
    }

    /** A recess behind a control: meters, combo boxes. */
    void well(Rect area, float corner = 6.0f)
    {
        g.setColour(juce::Colour(0xff0d0d0d));
        g.fillRoundedRectangle(area, corner);
        g.setColour(juce::Colours::black.withAlpha(0.5f));
        // The shadow line is inset by the corner radius so it starts and ends where the rounded
        // corners begin.
        g.drawHorizontalLine((int) area.getY() + 1, area.getX() + corner, area.getRight() - corner);
        g.setColour(palette::panelEdge);
        g.drawRoundedRectangle(area.reduced(0.5f), corner, 1.0f);
    }

    /** Faint divider between groups of a panel. */
    void divider(float x, float top, float bottom)
    {
        g.setColour(palette::panelEdge.withAlpha(0.8f));
        g.fillRect(Rect(x, top, 1.0f, bottom - top));
    }

    /** dB marks beside a level column (0 dB at the top, -60 dB at the bottom). */
    void levelScale(juce::Rectangle<int> meter, bool labelsLeft)
    {
        // yFor takes a proportion of the column, where 1 stands for 0 dB and 0 for -60 dB. For
        // example, -30 dB gives (-30 + 60) / 60 = 0.5.
        const auto travel = ColumnTravel::of(meter.getHeight());

        // The loop draws 11 marks, from 0 dB down to -60 dB in 6 dB steps.
        for (int db = 0; db >= -60; db -= 6)
        {
            const auto y = (float) meter.getY() + travel.yFor(((float) db + 60.0f) / 60.0f);
            // Only multiples of 12 (0, -12, through -60) are labelled and get the longer, brighter
            // tick. The marks in between, such as -6 and -18, get a 3-pixel tick in the dimmer
            // colour.
            const bool labelled = db % 12 == 0;
            const auto tickLength = labelled ? 5.0f : 3.0f;
            // On the left side, the tick ends 4 pixels before the meter; on the right side, it
            // starts 4 pixels past it.
            const auto x = labelsLeft ? (float) meter.getX() - 4.0f - tickLength
                                      : (float) meter.getRight() + 4.0f;
            g.setColour(labelled ? palette::caption : palette::dimText);
            g.fillRect(Rect(x, y - 0.5f, tickLength, 1.0f));

            if (labelled)
            {
                const auto label = labelsLeft ? Rect(x - 32.0f, y - 6.0f, 29.0f, 12.0f)
                                              : Rect(x + tickLength + 3.0f, y - 6.0f, 29.0f, 12.0f);
                drawText(g, juce::String(db), label, 9.5f, palette::caption,
                         labelsLeft ? juce::Justification::centredRight
                                    : juce::Justification::centredLeft);
            }
        }
    }

    /** Channel numbers around a four-position knob, at its frames 19, 43, 85 and 107. */
    void channelNumbers(juce::Point<float> centre, float radius)
    {
        constexpr int frames[] = {19, 43, 85, 107};
        constexpr float pi = juce::MathConstants<float>::pi;

        for (int i = 0; i < 4; ++i)
        {
            // The knob's 128 frames span a 270-degree sweep, with frame 0 at -0.75 pi and frame
            // 128 at +0.75 pi. For example, frame 43 gives -0.75 pi + 1.5 pi × 43 / 128 ≈ -0.246
            // pi.
            const auto angle = -0.75f * pi + 1.5f * pi * (float) frames[i] / 128.0f;
            const auto at = polar(centre, radius, angle);
            drawText(g, juce::String(i + 1), Rect(14.0f, 12.0f).withCentre(at), 10.0f,
                     palette::caption);
        }
    }

    /** Outline that seats a framework-drawn box (preset and lookahead boxes) in the panel. */
    void seat(juce::Rectangle<int> box)
    {
        // The outline is grown by 1.5 pixels so it frames the box that the framework draws without
        // overlapping it.
        const auto area = box.toFloat().expanded(1.5f);
        g.setColour(juce::Colour(0xff0d0d0d));
        g.fillRoundedRectangle(area, 3.0f);
        g.setColour(palette::panelEdge);
        g.drawRoundedRectangle(area.reduced(0.5f), 3.0f, 1.0f);
    }

    // These members are public so that the background functions can draw custom paths and text
    // through c.g directly.
    juce::Graphics g;
    const Edition& edition;
    float width, height;

private:
    void brandMark(Rect area, Mark mark)
    {
        if (mark == Mark::pulses)
        {
            constexpr float heights[] = {0.25f, 0.55f, 0.9f, 0.6f, 1.0f, 0.45f, 0.7f, 0.3f, 0.15f};
            // The mark's width is split into nine equal steps, one bar per step.
            const auto step = area.getWidth() / 9.0f;

            for (int i = 0; i < 9; ++i)
            {
                const auto h = area.getHeight() * heights[i];
                // Each bar takes the middle 40 % of its step, starting 30 % in, and rises from the
                // bottom of the mark.
                const auto bar = Rect(area.getX() + step * (float) i + step * 0.3f,
                                      area.getBottom() - h, step * 0.4f, h);
                // A bar's opacity grows with its height as 0.25 + 0.55 × h, so a full-height bar
                // is 0.8 opaque.
                g.setColour(edition.accent.withAlpha(0.25f + 0.55f * heights[i]));
                g.fillRoundedRectangle(bar, step * 0.2f);
            }
            return;
        }

        // The envelope runs flat at the top, falls to the low line between 22 % and 38 % of the
        // width, holds there until 55 %, then curves back up to the top at the right edge.
        juce::Path curve;
        const auto top = area.getY() + 6.0f;
        const auto low = area.getBottom() - 4.0f;
        const auto x = area.getX();
        const auto w = area.getWidth();
        curve.startNewSubPath(x, top);
        curve.lineTo(x + w * 0.22f, top);
        curve.cubicTo(x + w * 0.28f, top, x + w * 0.30f, low, x + w * 0.38f, low);
        curve.lineTo(x + w * 0.55f, low);
        curve.cubicTo(x + w * 0.75f, low, x + w * 0.78f, top, x + w, top);

        // A wide, faint stroke is drawn first and a thin, solid stroke over it, which gives the
        // curve a glow.
        g.setColour(edition.accent.withAlpha(0.18f));
        g.strokePath(curve, juce::PathStrokeType(7.0f, juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
        g.setColour(edition.accent);
        g.strokePath(curve, juce::PathStrokeType(2.0f, juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
    }
};

// Rotary knob centres: a knob fills its slider's bounds above an 18-pixel value box.
juce::Point<float> knobCentre(int x, int y, int w, int h, int textBoxHeight = 18)
{
    // The centre's x is the middle of the slider, and its y is the middle of the height left above
    // the value box. For example, knobCentre(683, 250, 52, 72) gives (709, 277).
    return {(float) x + (float) w * 0.5f, (float) y + (float) (h - textBoxHeight) * 0.5f};
}
} // namespace

//==============================================================================
juce::Image sendVornBackground()
{
    auto image = makeImage(800, 600);
    Canvas c(image, vornEdition);
    c.backdrop();
    c.header("SEND", "trigger level transmitter", Mark::pulses);

    // Compressor: enable button in its title row, threshold and makeup either side of the meter.
    c.panel({16.0f, 102.0f, 594.0f, 208.0f});
    c.title("COMPRESSOR", {121.0f, 126.0f, 94.0f, 16.0f}, juce::Justification::centredLeft, 0.16f);
    c.seat({217, 112, 202, 24});
    // The recess is grown 4 pixels around the 201 × 135 meter area, with 8-pixel corners.
    c.well(juce::Rectangle<int>(216, 157, 201, 135).toFloat().expanded(4.0f), 8.0f);
    c.caption("THRESHOLD", 91.5f, 294.0f);
    c.caption("LIMIT", 173.5f, 266.0f, 50.0f);
    c.caption("MAKEUP", 525.5f, 294.0f);

    // Equaliser: three bands, gains above frequencies.
    c.panel({16.0f, 318.0f, 594.0f, 258.0f});
    c.title("EQUALIZER", {224.0f, 339.0f, 100.0f, 16.0f}, juce::Justification::centredRight);
    c.caption("FIRST", 445.5f, 323.0f, 50.0f);
    c.captionAt("COMP", {380.0f, 338.0f, 47.0f, 14.0f}, juce::Justification::centredRight);
    c.captionAt("EQ", {465.0f, 338.0f, 40.0f, 14.0f}, juce::Justification::centredLeft);
    c.divider(171.0f, 372.0f, 562.0f);
    c.divider(441.0f, 372.0f, 562.0f);
    c.caption("LOW GAIN", 88.0f, 446.0f);
    c.caption("PEAK GAIN", 254.0f, 446.0f);
    c.caption("HIGH GAIN", 528.0f, 446.0f);
    c.caption("LOW FREQ", 88.0f, 550.0f);
    c.caption("PEAK FREQ", 254.0f, 550.0f);
    c.caption("PEAK Q", 358.0f, 550.0f);
    c.caption("HIGH FREQ", 528.0f, 550.0f);

    // Send: processing order, bypass, bus and the gate over the input meter.
    c.panel({620.0f, 102.0f, 164.0f, 474.0f});
    c.title("SEND", {620.0f, 108.0f, 164.0f, 16.0f}, juce::Justification::centred);
    c.captionAt("PRE FX", {628.0f, 141.0f, 56.0f, 14.0f}, juce::Justification::centredRight);
    c.captionAt("BYPASS", {628.0f, 191.0f, 56.0f, 14.0f}, juce::Justification::centredRight);
    c.captionAt("BUS", {628.0f, 236.0f, 40.0f, 14.0f}, juce::Justification::centredLeft);
    // The receive knob's numbers are drawn 33 pixels out from its centre at (709, 277).
    c.channelNumbers(knobCentre(683, 250, 52, 72), 33.0f);
    c.well(juce::Rectangle<int>(692, 333, 36, 200).toFloat().expanded(3.0f), 5.0f);
    // The scale uses the same meter rectangle as the recess, so the dB marks line up with the
    // column the editor draws.
    c.levelScale({692, 333, 36, 200}, true);
    c.caption("GATE", 710.0f, 553.0f, 60.0f);
    return image;
}

juce::Image receiverVornBackground()
{
    auto image = makeImage(800, 600);
    Canvas c(image, vornEdition);
    c.backdrop();
    c.header("RECEIVE", "sidechain ducking receiver", Mark::envelope);

    // Trigger: sync, bypass, receive channel and the threshold over the side-chain meter.
    c.panel({16.0f, 102.0f, 156.0f, 474.0f});
    c.title("TRIGGER", {16.0f, 108.0f, 156.0f, 16.0f}, juce::Justification::centred);
    c.captionAt("SYNC", {118.0f, 138.0f, 50.0f, 14.0f}, juce::Justification::centredLeft);
    c.captionAt("BYPASS", {118.0f, 191.0f, 50.0f, 14.0f}, juce::Justification::centredLeft);
    c.caption("RECEIVE", 89.0f, 226.0f, 80.0f);
    c.channelNumbers(knobCentre(63, 248, 52, 72), 33.0f);
    c.well(juce::Rectangle<int>(69, 329, 36, 200).toFloat().expanded(3.0f), 5.0f);
    c.levelScale({69, 329, 36, 200}, false);
    c.caption("THRESHOLD", 87.0f, 563.0f, 100.0f);

    // Ducking: envelope times, the meter with its source switch, amount and lookahead.
    c.panel({180.0f, 102.0f, 604.0f, 266.0f});
    c.title("DUCKING", {196.0f, 110.0f, 100.0f, 16.0f});
    c.caption("ATTACK", 275.0f, 228.0f);
    c.caption("RELEASE", 275.0f, 333.0f);
    c.seat({379, 115, 202, 24});
    c.well(juce::Rectangle<int>(379, 183, 201, 135).toFloat().expanded(4.0f), 8.0f);
    c.captionAt("GR", {420.0f, 330.0f, 41.0f, 14.0f}, juce::Justification::centredRight);
    c.captionAt("CARVE", {498.0f, 330.0f, 60.0f, 14.0f}, juce::Justification::centredLeft);
    c.caption("LOOKAHEAD", 676.0f, 125.0f);
    c.seat({644, 140, 64, 18});
    c.caption("AMOUNT", 675.5f, 317.0f);

    // EQ carve: a band that dips with the envelope, drawn as a faint response curve.
    c.panel({180.0f, 376.0f, 604.0f, 200.0f});
    c.title("EQ CARVE", {300.0f, 394.0f, 148.0f, 16.0f}, juce::Justification::centredRight);

    {
        auto& g = c.g;
        const Rect plot(204.0f, 426.0f, 556.0f, 44.0f);
        g.setColour(palette::panelEdge.withAlpha(0.6f));

        // Nine vertical grid lines split the plot into tenths; the two outer edges are left
        // without a line.
        for (int i = 1; i < 10; ++i)
            g.fillRect(Rect(plot.getX() + plot.getWidth() * (float) i / 10.0f, plot.getY(), 1.0f,
                            plot.getHeight()));

        juce::Path response;
        const auto flat = plot.getY() + 10.0f;
        // The dip falls from 10 pixels below the plot's top to 4 pixels above its bottom.
        const auto dip = plot.getBottom() - 4.0f;
        const auto mid = plot.getCentreX();
        response.startNewSubPath(plot.getX(), flat);
        response.lineTo(mid - 120.0f, flat);
        response.cubicTo(mid - 60.0f, flat, mid - 30.0f, dip, mid, dip);
        response.cubicTo(mid + 30.0f, dip, mid + 60.0f, flat, mid + 120.0f, flat);
        response.lineTo(plot.getRight(), flat);
        g.setColour(vornEdition.accent.withAlpha(0.12f));
        g.strokePath(response, juce::PathStrokeType(6.0f));
        g.setColour(vornEdition.accent.withAlpha(0.7f));
        g.strokePath(response, juce::PathStrokeType(1.5f));
    }

    c.caption("FREQ", 274.0f, 557.0f);
    c.caption("DEPTH", 479.0f, 557.0f);
    c.caption("WIDTH", 672.0f, 557.0f);
    return image;
}

namespace
{
juce::Image sendBase(bool legacy)
{
    auto image = makeImage(333, 600, true);
    Canvas c(image, baseEdition);
    c.backdrop();
    // The legacy image is drawn the same way, except that its header has no accent line.
    c.header("SEND", "trigger level transmitter", Mark::pulses, !legacy);

    c.panel({16.0f, 104.0f, 301.0f, 108.0f});
    c.title("SEND TO BUS", {16.0f, 112.0f, 301.0f, 16.0f}, juce::Justification::centred);

    c.panel({84.0f, 226.0f, 165.0f, 322.0f});
    c.title("INPUT", {84.0f, 232.0f, 165.0f, 16.0f}, juce::Justification::centred);
    c.well(juce::Rectangle<int>(145, 256, 40, 224).toFloat().expanded(3.0f), 5.0f);
    c.levelScale({145, 256, 40, 224}, true);
    return image;
}
} // namespace

juce::Image sendBaseBackground()
{
    return sendBase(false);
}
juce::Image sendBaseLegacyBackground()
{
    return sendBase(true);
}

float thresholdMarkY(float db)
{
    // The threshold's range: -50 to 0 dB, skew 1.2; the look-and-feel shows frame
    // trunc(proportion * 128).
    const auto proportion = std::pow(juce::jlimit(0.0f, 1.0f, (db + 50.0f) / 50.0f), 1.2f);
    // This clamp keeps the frame within 0 to 128 even if rounding lands exactly on the top end.
    const auto frame = juce::jlimit(0, 128, (int) (proportion * 128.0f));
    // The mark's y is the slider's top plus the track indent (208 + 12 = 220), plus the y at which
    // that frame draws its cap.
    return (float) (thresholdSliderTop + thresholdTrackIndent) + FaderStrip::drawnCapY(frame);
}

juce::Image receiverBaseBackground()
{
    auto image = makeImage(1000, 600, true);
    Canvas c(image, baseEdition);
    c.backdrop();
    c.header("RECEIVE", "sidechain ducking receiver", Mark::envelope);

    // Left column: receive channel, threshold and the envelope times.
    c.panel({16.0f, 100.0f, 301.0f, 90.0f});
    c.title("RECEIVE FROM", {16.0f, 104.0f, 301.0f, 14.0f}, juce::Justification::centred);
    c.panel({16.0f, 198.0f, 301.0f, 374.0f});

    // Threshold marks beside the fader, level with the cap of the frame each value shows. The
    // slider lies at (40, 208, 80, 295); the framework's layout puts its track 12 pixels below
    // that (the thumb's indent), above the 16-pixel value box.
    for (int db = 0; db >= -50; db -= 10)
    {
        // Six marks are drawn, from 0 dB down to -50 dB in 10 dB steps, each with its 12-pixel
        // label centred on the mark.
        const auto y = thresholdMarkY((float) db);
        // The labels start at x 122, just right of the slider, which ends at x 120.
        drawText(c.g, juce::String(db), Rect(122.0f, y - 6.0f, 30.0f, 12.0f), 9.5f,
                 palette::caption, juce::Justification::centredLeft);
    }

    // Middle column: presets above the amount knob.
    c.panel({333.0f, 100.0f, 334.0f, 472.0f});
    c.title("PRESET", {333.0f, 114.0f, 334.0f, 16.0f}, juce::Justification::centred);
    c.seat({400, 145, 150, 23});

    // Right column: sync, lookahead, the meter and bypass.
    c.panel({683.0f, 100.0f, 301.0f, 472.0f});
    c.seat({800, 200, 64, 18});
    // The recess is grown 4 pixels around the 250 × 162 meter area.
    c.well(juce::Rectangle<int>(708, 239, 250, 162).toFloat().expanded(4.0f), 8.0f);
    return image;
}

} // namespace tarnwick::gen
