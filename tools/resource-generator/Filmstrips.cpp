/*
 * Renders the animation frames of five control types: a rotary knob, a level meter, a gate
 * threshold handle over that meter, a gain-reduction meter and a fader. Each constructor works out
 * the geometry once and, except for the gate handle, paints the parts that never move into a base
 * image. frame(index) copies that base and draws only the parts that depend on the index, so
 * frame() just reads members. The level meter, gate handle and fader map index 0 to 128 onto their
 * travel, the knob maps 0 to lastFrame, and the reduction meter uses a two-part angle mapping. It
 * also paints its hub into a separate overlay that each frame puts on last.
 */
#include "tools/resource-generator/Filmstrips.h"
#include "tools/resource-generator/Paint.h"

#include <array>
#include <utility>

namespace tarnwick::gen
{

namespace
{
// Symmetric about 12 o'clock in polar()'s clockwise convention: a 270° sweep from -135° to +135°.
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float knobStart = -0.75f * pi;
constexpr float knobEnd = 0.75f * pi;

// Gain reduction (dB) and the meter frame that shows it; the scale is printed at these frames.
constexpr std::array<std::pair<int, int>, 14> reductionScale{{{0, 85},
                                                              {1, 74},
                                                              {2, 65},
                                                              {3, 57},
                                                              {4, 50},
                                                              {5, 43},
                                                              {6, 38},
                                                              {7, 33},
                                                              {10, 22},
                                                              {12, 16},
                                                              {15, 14},
                                                              {18, 11},
                                                              {20, 5},
                                                              {22, 0}}};

// Both ends share x, so the gradient is vertical. Its stop positions are fractions of the travel
// measured from the bottom: 0.60 means 60% of the way up.
juce::ColourGradient levelGradient(float x, const ColumnTravel& travel)
{
    // Starting and ending the gradient at the travel rather than the image keeps the colour stops
    // in line with ColumnTravel at any height.
    juce::ColourGradient gradient(palette::meterLow, x, travel.bottom, palette::meterClip, x,
                                  travel.top, false);
    gradient.addColour(0.60, palette::meterLow);  // -24 dB
    gradient.addColour(0.80, palette::meterMid);  // -12 dB
    gradient.addColour(0.93, palette::meterHigh); // about -4 dB
    return gradient;
}

// A column centred across the width with a 22% margin on each side. For example, width 50 gives x
// 11 and width 28. It spans exactly the travel.
juce::Rectangle<float> levelColumn(int width, const ColumnTravel& travel)
{
    const auto w = (float) width;
    return {w * 0.22f, travel.top, w * 0.56f, travel.bottom - travel.top};
}
} // namespace

//==============================================================================
KnobStrip::KnobStrip(int w, int h, const Edition& edition, int last, bool scaleTicks)
    : lastFrame(last), accent(edition.accent), centre((float) w * 0.5f, (float) h * 0.5f),
      radius((float) juce::jmin(w, h) * 0.5f - juce::jmax(1.5f, (float) juce::jmin(w, h) * 0.02f)),
      trackRadius(radius * (scaleTicks ? 0.80f : 0.86f)),
      faceRadius(radius * (scaleTicks ? 0.62f : 0.66f) * 0.84f), base(makeImage(w, h))
{
    // The static parts go into base once. The initialiser sizes them: for a 64×64 strip with
    // ticks, radius = 32 − max(1.5, 1.28) = 30.5, trackRadius = 24.4 and faceRadius = 30.5 × 0.62
    // × 0.84 ≈ 15.9.
    juce::Graphics g(base);
    const auto r = radius;

    if (scaleTicks)
    {
        // Eleven ticks, one every 27° across the sweep, run from 0.93r to r, outside the track
        // arc.
        for (int i = 0; i <= 10; ++i)
        {
            const auto angle = knobStart + (knobEnd - knobStart) * (float) i / 10.0f;
            g.setColour(palette::dimText);
            g.drawLine(juce::Line<float>(polar(centre, r * 0.93f, angle), polar(centre, r, angle)),
                       juce::jmax(1.0f, r * 0.025f));
        }
    }

    // The unlit track spans the whole sweep at the same width frame() uses for the value arc, so
    // the lit arc covers it exactly.
    strokeArc(g, centre, trackRadius, knobStart, knobEnd, r * 0.085f, juce::Colour(0xff282828));

    // Dividing by 0.84 undoes the factor built into faceRadius, so the body is the larger disc and
    // the face sits inset within it. A face of 15.9 gives a body of about 18.9.
    const auto bodyRadius = faceRadius / 0.84f;
    const auto body =
        juce::Rectangle<float>(bodyRadius * 2.0f, bodyRadius * 2.0f).withCentre(centre);
    // The shadow is painted first and pushed down by 4% of r, so the body covers all of it except
    // the lower fringe.
    softShadow(g, body, bodyRadius, r * 0.10f, 0.6f, r * 0.04f);

    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff4c4c4c), centre.x, body.getY(),
                                           juce::Colour(0xff1c1c1c), centre.x, body.getBottom(),
                                           false));
    g.fillEllipse(body);
    g.setColour(palette::bezel);
    g.drawEllipse(body, r * 0.03f);

    const auto face =
        juce::Rectangle<float>(faceRadius * 2.0f, faceRadius * 2.0f).withCentre(centre);
    // This gradient runs dark to light, the reverse of the body's, which sets the face apart from
    // the ring around it.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff252525), centre.x, face.getY(),
                                           juce::Colour(0xff343434), centre.x, face.getBottom(),
                                           false));
    g.fillEllipse(face);
    g.setColour(juce::Colours::white.withAlpha(0.06f));
    g.drawEllipse(face, juce::jmax(0.75f, r * 0.015f));
}

juce::Image KnobStrip::frame(int index) const
{
    // The base is copied, never drawn into, so every frame starts from the same static parts.
    auto image = base.createCopy();
    juce::Graphics g(image);
    const auto r = radius;
    // Linear in the index: 0 gives knobStart and lastFrame gives knobEnd. With lastFrame 100,
    // index 50 gives angle 0, at 12 o'clock.
    const auto angle = knobStart + (knobEnd - knobStart) * (float) index / (float) lastFrame;
    const auto arcWidth = r * 0.085f;

    // At the minimum the arc would have zero length, so only the unlit track shows.
    if (index > 0)
    {
        // A wide translucent halo first, then the solid arc on top of it.
        strokeArc(g, centre, trackRadius, knobStart, angle, arcWidth * 2.6f,
                  accent.withAlpha(0.16f));
        strokeArc(g, centre, trackRadius, knobStart, angle, arcWidth, accent);
    }

    // The pointer runs from 25% to 92% of the face radius. It is drawn twice, wide and dark then
    // narrow and light, which gives it an outline.
    const juce::Line<float> pointer(polar(centre, faceRadius * 0.25f, angle),
                                    polar(centre, faceRadius * 0.92f, angle));
    g.setColour(juce::Colours::black.withAlpha(0.45f));
    g.drawLine(pointer, r * 0.10f);
    g.setColour(juce::Colour(0xfff2f2f2));
    g.drawLine(pointer, r * 0.06f);
    return image;
}

//==============================================================================
LevelMeterStrip::LevelMeterStrip(int w, int h) : width(w), height(h), base(makeImage(w, h))
{
    juce::Graphics g(base);
    // The travel keeps a 2.5% margin at each end. For h = 200 that is top 5 and bottom 195.
    const auto travel = ColumnTravel::of(h);
    // Reducing by one pixel keeps the edge stroke inside the image.
    const auto slot = juce::Rectangle<float>(0.0f, 0.0f, (float) w, (float) h).reduced(1.0f);
    const auto corner = (float) w * 0.12f;

    g.setColour(palette::slot);
    g.fillRoundedRectangle(slot, corner);
    g.setColour(palette::panelEdge);
    g.drawRoundedRectangle(slot.reduced(0.5f), corner, 1.5f);

    const auto column = levelColumn(w, travel);
    g.setGradientFill(levelGradient(column.getCentreX(), travel));
    // The full column is painted at 12% opacity, so the unlit part keeps its colours, only dim.
    g.setOpacity(0.12f);
    g.fillRect(column);
}

juce::Image LevelMeterStrip::frame(int index) const
{
    auto image = base.createCopy();
    juce::Graphics g(image);
    const auto travel = ColumnTravel::of(height);
    const auto column = levelColumn(width, travel);
    // Index 128 reaches the top of the travel. For h = 200 and index 64: 195 − 0.5 × 190 = 100.
    const auto level = travel.yFor((float) index / 128.0f);

    if (index > 0)
    {
        g.setGradientFill(levelGradient(column.getCentreX(), travel));
        // The gradient spans the whole column, so each height keeps its colour. A low level shows
        // only green rather than a squeezed copy of the full gradient.
        g.fillRect(column.withTop(level));
        g.setColour(juce::Colours::white.withAlpha(0.55f));
        // A 2-pixel highlight on the lit top edge, clamped to the lit height so it never spills
        // below the travel at very low levels.
        g.fillRect(column.withTop(level).withHeight(juce::jmin(2.0f, travel.bottom - level)));
    }

    // LED segments: dark gaps drawn over lit and unlit alike.
    const auto segment = (travel.bottom - travel.top) / 40.0f;
    g.setColour(palette::slot.withAlpha(0.75f));

    // Thirty-nine 2-pixel gaps centred on the boundaries between 40 equal segments. With a travel
    // of 190 pixels each segment is 4.75 pixels tall.
    for (int i = 1; i < 40; ++i)
        g.fillRect(column.withY(travel.bottom - segment * (float) i - 1.0f).withHeight(2.0f));

    return image;
}

//==============================================================================
GateHandleStrip::GateHandleStrip(int w, int h, const Edition& edition)
    : width(w), height(h), accent(edition.accent)
{
}

juce::Image GateHandleStrip::frame(int index) const
{
    // There is nothing static to cache. Each frame starts from a cleared transparent image, so
    // only the handle and shade cover the meter drawn beneath it.
    auto image = makeImage(width, height);
    juce::Graphics g(image);
    const auto w = (float) width;
    const auto travel = ColumnTravel::of(height);
    // This uses the same travel and /128 mapping as LevelMeterStrip::frame, so handle index n sits
    // exactly at meter level n.
    const auto y = travel.yFor((float) index / 128.0f);

    // The gated range: levels below the threshold do not trigger.
    const auto shade = juce::Rectangle<float>(w * 0.06f, y, w * 0.88f, travel.bottom + 2.0f - y);
    // The shade runs from the handle down to 2 pixels past the travel bottom, covering the whole
    // column below the threshold.
    g.setColour(juce::Colours::black.withAlpha(0.45f));
    g.fillRoundedRectangle(shade, w * 0.05f);

    // For h = 200 the cap is 9 pixels high, centred on the threshold line and 92% of the width
    // across.
    const auto capHeight = (float) height * 0.045f;
    const auto cap = juce::Rectangle<float>(w * 0.92f, capHeight).withCentre({w * 0.5f, y});
    softShadow(g, cap, capHeight * 0.3f, capHeight * 0.35f, 0.7f, capHeight * 0.15f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xffececec), 0.0f, cap.getY(),
                                           juce::Colour(0xffa4a4a4), 0.0f, cap.getBottom(), false));
    g.fillRoundedRectangle(cap, capHeight * 0.3f);
    g.setColour(juce::Colour(0xff111111));
    g.drawRoundedRectangle(cap, capHeight * 0.3f, 1.2f);
    g.setColour(accent);
    // An accent stripe 78% of the cap's width and 20% of its height, centred on the cap.
    g.fillRect(cap.reduced(capHeight * 0.35f, 0.0f)
                   .withSizeKeepingCentre(cap.getWidth() * 0.78f, capHeight * 0.2f));
    return image;
}

//==============================================================================
float ReductionMeterStrip::angleForFrame(int index)
{
    // Frames 0 to 85 map linearly from −48° to +48°, about 1.13° per frame. Later frames add only
    // 0.3° each. Index 43 gives −48 + 96 × 43 / 85 ≈ 0.56°, and index 95 gives 51°.
    const auto degrees =
        index <= 85 ? -48.0f + 96.0f * (float) index / 85.0f : 48.0f + 0.3f * (float) (index - 85);
    return juce::degreesToRadians(degrees);
}

// unit scales every pixel constant from a 397-pixel-wide layout: w = 794 gives unit 2. The pivot
// sits below the bottom edge at 1.03h, so only the top of each arc is visible.
ReductionMeterStrip::ReductionMeterStrip(int w, int h, const Edition& edition)
    : height(h), unit((float) w / 397.0f), accent(edition.accent),
      pivot((float) w * 0.5f, (float) h * 1.03f), scaleRadius((float) h * 0.70f),
      base(makeImage(w, h)), overlay(makeImage(w, h))
{
    const auto u = unit;
    const auto bounds = juce::Rectangle<float>(0.0f, 0.0f, (float) w, (float) h);

    {
        // base holds the panel, scale and labels. The hub goes into overlay so it can cover the
        // needle.
        juce::Graphics g(base);
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xff3d3b3d), 0.0f, 0.0f,
                                               juce::Colour(0xff2a282a), 0.0f, (float) h, false));
        g.fillRoundedRectangle(bounds.reduced(1.0f), 16.0f * u);
        g.setColour(juce::Colours::white.withAlpha(0.035f));
        // A faint ellipse, shifted up by half its height and wider than the image, lightens the
        // top of the panel.
        g.fillEllipse(bounds.withHeight((float) h * 0.9f)
                          .translated(0.0f, -(float) h * 0.45f)
                          .expanded((float) w * 0.2f, 0.0f));
        g.setColour(juce::Colour(0xff1b1a1b));
        g.drawRoundedRectangle(bounds.reduced(2.5f * u), 14.0f * u, 3.0f * u);

        strokeArc(g, pivot, scaleRadius, angleForFrame(0), angleForFrame(85), 2.0f * u,
                  palette::caption);
        // This red band runs outside the scale from frame 0 to frame 22, which in reductionScale
        // covers 22 dB down to 10 dB of reduction.
        strokeArc(g, pivot, scaleRadius + 6.0f * u, angleForFrame(0), angleForFrame(22), 5.0f * u,
                  juce::Colour(0xffe0574a).withAlpha(0.85f));

        // Each scale entry gets a tick at its frame's angle. Labelled entries get a longer tick
        // (13 rather than 8 units) and a number 30 units out, with 0 dB in the accent colour.
        for (const auto& [db, frameIndex] : reductionScale)
        {
            // This labels 0, 1, 2, 3, 5, 7, 10, 15 and 20. The entries 4, 6, 12, 18 and 22 get
            // short ticks only.
            const bool labelled = db <= 3 || db == 5 || db == 7 || db == 10 || db == 15 || db == 20;
            const auto angle = angleForFrame(frameIndex);
            g.setColour(palette::text);
            g.drawLine(
                juce::Line<float>(polar(pivot, scaleRadius, angle),
                                  polar(pivot, scaleRadius + (labelled ? 13.0f : 8.0f) * u, angle)),
                2.0f * u);

            if (labelled)
            {
                const auto at = polar(pivot, scaleRadius + 30.0f * u, angle);
                drawText(g, juce::String(db),
                         juce::Rectangle<float>(44.0f * u, 24.0f * u).withCentre(at), 19.0f * u,
                         db == 0 ? accent : palette::text);
            }
        }

        const auto captionY = (float) h - 30.0f * u;
        drawText(g, "GAIN REDUCTION", {16.0f * u, captionY, 160.0f * u, 16.0f * u}, 14.0f * u,
                 palette::dimText, juce::Justification::centredLeft, 0.14f);
        drawText(g, "dB", {(float) w - 60.0f * u, captionY, 44.0f * u, 16.0f * u}, 14.0f * u,
                 palette::dimText, juce::Justification::centredRight, 0.14f);
    }

    {
        // This is drawn once here but composited in every frame after the needle, so the hub hides
        // the needle's inner end.
        juce::Graphics g(overlay);
        const auto hubRadius = (float) h * 0.20f;
        const auto hub =
            juce::Rectangle<float>(hubRadius * 2.0f, hubRadius * 2.0f).withCentre(pivot);
        // The hub is centred on the pivot below the image, so only its top shows. Clipping 3 units
        // in keeps it and its shadow inside the panel border.
        g.reduceClipRegion(bounds.reduced(3.0f * u).toNearestInt());
        softShadow(g, hub, hubRadius, 6.0f * u, 0.5f);
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xff2a282a), 0.0f, hub.getY(),
                                               juce::Colour(0xff19181a), 0.0f, (float) h, false));
        g.fillEllipse(hub);
        g.setColour(juce::Colour(0xff4c4a4c));
        g.drawEllipse(hub, 1.5f * u);
    }
}

juce::Image ReductionMeterStrip::frame(int index) const
{
    auto image = base.createCopy();
    juce::Graphics g(image);
    const auto u = unit;
    const auto angle = angleForFrame(index);

    // The band runs from the needle back to the rest mark (frame 85), so it widens as reduction
    // grows. Index 22 (10 dB) spans about −23° to +48°. From frame 85 onward no band is drawn.
    if (index < 85)
        strokeArc(g, pivot, scaleRadius - 12.0f * u, angle, angleForFrame(85), 8.0f * u,
                  accent.withAlpha(0.9f));

    // The needle starts at 0.17h, inside the 0.20h hub, so the overlay hides that end. It reaches
    // 8 units past the scale.
    const juce::Line<float> needle(polar(pivot, (float) height * 0.17f, angle),
                                   polar(pivot, scaleRadius + 8.0f * u, angle));
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    // A dark copy offset by 2 units down and right acts as the needle's shadow.
    g.drawLine(juce::Line<float>(needle.getStart().translated(2.0f * u, 2.0f * u),
                                 needle.getEnd().translated(2.0f * u, 2.0f * u)),
               2.6f * u);
    g.setColour(juce::Colour(0xfff6f6f6));
    g.drawLine(needle, 2.4f * u);

    g.drawImageAt(overlay, 0, 0);
    return image;
}

//==============================================================================
float FaderStrip::capCentreY(int index, int height)
{
    // Travel ends as fractions of a 205-pixel layout. Index 0 puts the cap at the bottom and 128
    // at the top. For h = 205 and index 64: 176 − 0.5 × 149 = 101.5.
    const auto top = (float) height * 27.0f / 205.0f;
    const auto bottom = (float) height * 176.0f / 205.0f;
    return bottom - (float) index / 128.0f * (bottom - top);
}

FaderStrip::FaderStrip(int w, int h, const Edition& edition)
    : width(w), height(h), accent(edition.accent), base(makeImage(w, h))
{
    juce::Graphics g(base);
    // A 6-pixel track centred across the width, running from 10% to 90% of the height.
    const auto track =
        juce::Rectangle<float>((float) w * 0.5f - 3.0f, (float) h * 0.10f, 6.0f, (float) h * 0.80f);
    g.setColour(palette::slot);
    g.fillRoundedRectangle(track, 3.0f);
    g.setColour(palette::panelEdge);
    g.drawRoundedRectangle(track, 3.0f, 1.0f);
}

juce::Image FaderStrip::frame(int index) const
{
    auto image = base.createCopy();
    juce::Graphics g(image);
    const auto w = (float) width;
    const auto y = capCentreY(index, height);
    // This matches the track's bottom edge set in the constructor.
    const auto trackBottom = (float) height * 0.90f;

    g.setColour(accent.withAlpha(0.85f));
    // The accent fill runs from the cap down to the track bottom. The cap's lowest point, 176/205
    // ≈ 0.86h, sits above 0.90h, so some fill shows even at index 0.
    g.fillRect(juce::Rectangle<float>(w * 0.5f - 1.0f, y, 2.0f, trackBottom - y));

    // The cap is 72% of the width and 8.5% of the height, centred on capCentreY.
    const auto cap =
        juce::Rectangle<float>(w * 0.72f, (float) height * 0.085f).withCentre({w * 0.5f, y});
    softShadow(g, cap, 3.0f, 4.0f, 0.7f, 1.5f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff4e4e4e), 0.0f, cap.getY(),
                                           juce::Colour(0xff242424), 0.0f, cap.getBottom(), false));
    g.fillRoundedRectangle(cap, 3.0f);
    g.setColour(juce::Colour(0xff0a0a0a));
    g.drawRoundedRectangle(cap, 3.0f, 1.0f);
    g.setColour(juce::Colours::white.withAlpha(0.14f));

    // Two faint grip lines sit 4.5 pixels above and below the cap centre, and the accent line
    // drawn next marks the centre itself.
    for (const auto dy : {-4.5f, 4.5f})
        g.fillRect(
            juce::Rectangle<float>(cap.getWidth() * 0.6f, 1.0f).withCentre({w * 0.5f, y + dy}));

    g.setColour(accent);
    g.fillRect(juce::Rectangle<float>(cap.getWidth() * 0.8f, 2.0f).withCentre({w * 0.5f, y}));
    return image;
}

} // namespace tarnwick::gen
