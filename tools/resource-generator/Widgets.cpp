/*
 * Draws each widget image at a fixed pixel size: every public function makes a new image with
 * makeImage, draws into it through a local Graphics and returns it. The private painters do the
 * shared drawing. buttonCap and pad lay a bezel and then an inset gradient face, ledBar draws a
 * lit or unlit LED bar, and slideSwitch draws the track and thumb; the public functions only
 * choose the geometry, the edition accent and the state. Lit states paint a glow first and the
 * face over it.
 */
#include "tools/resource-generator/Widgets.h"
#include "tools/resource-generator/Filmstrips.h"
#include "tools/resource-generator/Paint.h"

namespace tarnwick::gen
{

namespace
{
// The bezel's corner is 2 px larger than the cap's, and the cap is inset 3 px. Pressed trims 1 px
// off the cap's top and uses a darker top colour and a fainter rim. Example: an 88 x 56 outer with
// corner 8 gives a bezel corner of 10 and an 82 x 50 cap, or 82 x 49 when pressed.
void buttonCap(juce::Graphics& g, juce::Rectangle<float> outer, float corner, bool pressed)
{
    g.setColour(palette::bezel);
    g.fillRoundedRectangle(outer, corner + 2.0f);

    const auto cap = outer.reduced(3.0f).withTrimmedTop(pressed ? 1.0f : 0.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(pressed ? 0xff333333 : 0xff3e3e3e), 0.0f,
                                           cap.getY(), juce::Colour(0xff232323), 0.0f,
                                           cap.getBottom(), false));
    g.fillRoundedRectangle(cap, corner);
    g.setColour(juce::Colours::white.withAlpha(pressed ? 0.04f : 0.08f));
    g.drawRoundedRectangle(cap.reduced(0.5f), corner, 1.0f);
}

// The corner is half the bar's height, so the ends are fully round (a 44 x 9 bar has radius 4.5);
// the lit glow comes first so the bar covers the middle of its halo.
void ledBar(juce::Graphics& g, juce::Rectangle<float> bar, juce::Colour colour, bool lit)
{
    if (lit)
    {
        glow(g, bar, bar.getHeight() * 0.5f, 9.0f, colour, 0.45f);
        g.setGradientFill(juce::ColourGradient(colour.brighter(0.35f), 0.0f, bar.getY(), colour,
                                               0.0f, bar.getBottom(), false));
        g.fillRoundedRectangle(bar, bar.getHeight() * 0.5f);
    }
    else
    {
        g.setColour(juce::Colour(0xff151515));
        g.fillRoundedRectangle(bar, bar.getHeight() * 0.5f);
        g.setColour(juce::Colour(0xff3a3a3a));
        g.drawRoundedRectangle(bar, bar.getHeight() * 0.5f, 1.0f);
    }
}

// Any look but off moves the thumb right and outlines the track in the accent; only onSolid fills
// the track with the pure accent, while on blends 32 % of it into the dark base. A 20 px track has
// radius 10, so the thumb radius is 7.5, centred 10 px in from one end.
void slideSwitch(juce::Graphics& g, juce::Rectangle<float> track, juce::Colour accent,
                 SwitchLook look)
{
    const auto radius = track.getHeight() * 0.5f;
    const bool on = look != SwitchLook::off;

    g.setColour(palette::bezel);
    // Expanded 1.5 px beyond the track so the bezel shows as a rim around it.
    g.fillRoundedRectangle(track.expanded(1.5f), radius + 1.5f);

    if (look == SwitchLook::onSolid)
        g.setColour(accent);
    else
        g.setColour(on ? juce::Colour(0xff1e1e1e).interpolatedWith(accent, 0.32f)
                       : juce::Colour(0xff1e1e1e));

    g.fillRoundedRectangle(track, radius);
    g.setColour(on ? accent : juce::Colour(0xff3c3c3c));
    g.drawRoundedRectangle(track, radius, 1.5f);

    const auto thumbRadius = radius - 2.5f;
    const auto x = on ? track.getRight() - radius : track.getX() + radius;
    const auto thumb = juce::Rectangle<float>(thumbRadius * 2.0f, thumbRadius * 2.0f)
                           .withCentre({x, track.getCentreY()});
    // Shadow first, so the thumb covers it and only its edge shows.
    softShadow(g, thumb, thumbRadius, 2.5f, 0.6f, 1.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(on ? 0xfff4f4f4 : 0xff8e8e8e), 0.0f,
                                           thumb.getY(), juce::Colour(on ? 0xffbdbdbd : 0xff5e5e5e),
                                           0.0f, thumb.getBottom(), false));
    g.fillEllipse(thumb);

    // The dark ring separates the light thumb from the solid accent track.
    if (look == SwitchLook::onSolid)
    {
        g.setColour(juce::Colour(0xff1a1a1a));
        g.drawEllipse(thumb, 1.0f);
    }
}

// Bezel corner 8, body inset 3 px with corner 6. Lit uses the face colour with a glow; unlit
// ignores the face colour and uses a fixed grey gradient.
void pad(juce::Graphics& g, juce::Rectangle<float> outer, juce::Colour face, bool lit)
{
    const auto corner = 6.0f;
    g.setColour(palette::bezel);
    g.fillRoundedRectangle(outer, corner + 2.0f);
    const auto body = outer.reduced(3.0f);

    if (lit)
    {
        glow(g, body, corner, 4.0f, face, 0.35f);
        g.setGradientFill(juce::ColourGradient(face.brighter(0.25f), 0.0f, body.getY(),
                                               face.darker(0.45f), 0.0f, body.getBottom(), false));
        g.fillRoundedRectangle(body, corner);
        g.setColour(juce::Colours::white.withAlpha(0.25f));
        g.drawRoundedRectangle(body.reduced(0.5f), corner, 1.0f);
    }
    else
    {
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xff383838), 0.0f, body.getY(),
                                               juce::Colour(0xff222222), 0.0f, body.getBottom(),
                                               false));
        g.fillRoundedRectangle(body, corner);
        g.setColour(juce::Colours::white.withAlpha(0.07f));
        g.drawRoundedRectangle(body.reduced(0.5f), corner, 1.0f);
    }
}
} // namespace

juce::Image vornButton(bool on)
{
    auto image = makeImage(92, 60);
    juce::Graphics g(image);
    const auto outer = juce::Rectangle<float>(2.0f, 2.0f, 88.0f, 56.0f);
    buttonCap(g, outer, 8.0f, on);
    // Lowered 0.5 px when on, because trimming 1 px off the pressed cap's top moves its centre
    // down by half that.
    ledBar(g,
           juce::Rectangle<float>(44.0f, 9.0f)
               .withCentre(outer.getCentre().translated(0, on ? 0.5f : 0)),
           vornEdition.accent, on);
    return image;
}

juce::Image vornSyncButton(SyncState state)
{
    auto image = makeImage(92, 60);
    juce::Graphics g(image);
    const auto outer = juce::Rectangle<float>(2.0f, 2.0f, 88.0f, 56.0f);
    // Always drawn pressed; the state only picks the colour, and the glow appears only when
    // joined.
    buttonCap(g, outer, 8.0f, true);

    const bool joined = state == SyncState::joined;
    const auto colour = joined ? palette::linked : palette::warning;
    const auto centre = outer.getCentre().translated(0.0f, 0.5f);

    if (joined)
        glow(g, juce::Rectangle<float>(40.0f, 14.0f).withCentre(centre), 7.0f, 8.0f, colour, 0.4f);

    drawLinkSymbol(g, centre, 40.0f, colour, joined);
    return image;
}

juce::Image vornSwitch(SwitchLook look)
{
    auto image = makeImage(58, 32);
    juce::Graphics g(image);
    slideSwitch(g, juce::Rectangle<float>(4.0f, 6.0f, 50.0f, 20.0f), vornEdition.accent, look);
    return image;
}

juce::Image menuBackground()
{
    auto image = makeImage(204, 26);
    juce::Graphics g(image);
    g.fillAll(palette::comboBody);
    g.setColour(palette::comboArrowZone);
    // The rightmost 28 px (x 176 to 204) form the arrow zone; the triangle spans 186 to 194,
    // centred on x 190, the zone's middle.
    g.fillRect(176, 0, 28, 26);
    juce::Path arrow;
    arrow.addTriangle(186.0f, 10.5f, 194.0f, 10.5f, 190.0f, 15.5f);
    g.setColour(juce::Colours::white);
    g.fillPath(arrow);
    return image;
}

juce::Image basePad(bool on)
{
    auto image = makeImage(75, 55);
    juce::Graphics g(image);
    pad(g, juce::Rectangle<float>(2.0f, 2.0f, 71.0f, 51.0f), baseEdition.accent, on);
    return image;
}

juce::Image baseSyncPad(SyncState state)
{
    auto image = makeImage(75, 55);
    juce::Graphics g(image);
    const auto outer = juce::Rectangle<float>(2.0f, 2.0f, 71.0f, 51.0f);
    const bool joined = state == SyncState::joined;
    pad(g, outer, baseEdition.accent, joined);

    // Waiting draws the unlit pad plus a warning-coloured outline inside the bezel.
    if (!joined)
    {
        g.setColour(palette::warning);
        g.drawRoundedRectangle(outer.reduced(3.5f), 6.0f, 1.5f);
    }

    drawLinkSymbol(g, outer.getCentre(), 34.0f,
                   joined ? juce::Colour(0xff0e2a2e) : palette::warning, joined);
    return image;
}

juce::Image baseSwitch(bool on)
{
    auto image = makeImage(50, 26);
    juce::Graphics g(image);
    slideSwitch(g, juce::Rectangle<float>(4.0f, 5.0f, 42.0f, 16.0f), baseEdition.accent,
                on ? SwitchLook::on : SwitchLook::off);
    return image;
}

juce::Image thresholdScale()
{
    auto image = makeImage(25, 305);
    juce::Graphics g(image);

    // Drawn squeezed to about 26 x 186 behind the fader: rungs every 5 % of the cap's travel,
    // longer every 10 %, each level with the cap of the frame at that proportion.
    const auto toImage = 305.0f / FaderStrip::scaleHeight;
    // Rungs i = 0 to 20 run evenly from the cap's drawn position at 128 down to its position at 0,
    // shifted by scaleTop and scaled to the 305 px image. Clamping to 1.5 to 303.5 keeps each 3 px
    // rung inside the image. Even rungs are 8 px and lighter, odd ones 5 px; each rung is mirrored
    // on both edges.
    for (int i = 0; i <= 20; ++i)
    {
        const auto top = FaderStrip::drawnCapY(128), bottom = FaderStrip::drawnCapY(0);
        const auto drawnY = top + (bottom - top) * (float) i / 20.0f - FaderStrip::scaleTop;
        const auto y = juce::jlimit(1.5f, 303.5f, drawnY * toImage);
        const bool major = i % 2 == 0;
        const auto length = major ? 8.0f : 5.0f;
        g.setColour(major ? juce::Colour(0xff9a9a9a) : juce::Colour(0xff5a5a5a));
        g.fillRect(juce::Rectangle<float>(0.0f, y - 1.5f, length, 3.0f));
        g.fillRect(juce::Rectangle<float>(25.0f - length, y - 1.5f, length, 3.0f));
    }

    return image;
}

} // namespace tarnwick::gen
