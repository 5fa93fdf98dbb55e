/*
 * Drawing helpers shared by the image renderers: allocating images, drawing text, stacking
 * translucent layers into shadows and glows, and placing points and arcs using angles measured
 * clockwise from 12 o'clock. font() and drawText() read one function-local static typeface that
 * setTypeface() installs. Until it is set, text falls back to a family requested by name.
 */
#include "tools/resource-generator/Paint.h"

namespace tarnwick::gen
{

namespace
{
juce::Typeface::Ptr& typefaceHandle()
{
    // A single handle shared by setTypeface() and font().
    static juce::Typeface::Ptr handle;
    return handle;
}
} // namespace

juce::Image makeImage(int width, int height, bool rgb)
{
    // The true flag clears the pixels. A software image keeps them in memory, where they can be
    // read back.
    return juce::Image(rgb ? juce::Image::RGB : juce::Image::ARGB, width, height, true,
                       juce::SoftwareImageType());
}

void setTypeface(juce::Typeface::Ptr typeface)
{
    typefaceHandle() = std::move(typeface);
}

juce::Font font(float height, float kerning)
{
    // An installed typeface takes precedence; otherwise the family is requested by name at the
    // given height.
    const auto options = typefaceHandle() != nullptr
                             ? juce::FontOptions(typefaceHandle()).withHeight(height)
                             : juce::FontOptions("Montserrat", height, juce::Font::plain);
    return juce::Font(options).withExtraKerningFactor(kerning);
}

void drawText(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
              float height, juce::Colour colour, juce::Justification justification, float kerning)
{
    g.setColour(colour);
    g.setFont(font(height, kerning));
    g.drawText(text, area, justification, false);
}

void softShadow(juce::Graphics& g, juce::Rectangle<float> area, float corner, float spread,
                float alpha, float dy)
{
    // Six layers are drawn largest first, each at alpha/6. The shadow is darkest where all six
    // overlap and fades toward the outer edge. The corner grows with each layer, so the rings stay
    // concentric.
    constexpr int layers = 6;

    for (int i = layers; i > 0; --i)
    {
        const auto grow = spread * (float) i / (float) layers;
        g.setColour(juce::Colours::black.withAlpha(alpha / (float) layers));
        g.fillRoundedRectangle(area.expanded(grow).translated(0.0f, dy), corner + grow);
    }
}

void glow(juce::Graphics& g, juce::Rectangle<float> area, float corner, float spread,
          juce::Colour colour, float alpha)
{
    constexpr int layers = 6;

    for (int i = layers; i > 0; --i)
    {
        const auto grow = spread * (float) i / (float) layers;
        g.setColour(colour.withAlpha(alpha / (float) layers));
        g.fillRoundedRectangle(area.expanded(grow), corner + grow);
    }
}

juce::Point<float> polar(juce::Point<float> centre, float radius, float angle)
{
    return centre.getPointOnCircumference(radius, angle);
}

void strokeArc(juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to,
               float thickness, juce::Colour colour)
{
    juce::Path arc;
    // The true flag starts a new subpath, so the arc is never joined to earlier geometry.
    arc.addCentredArc(centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.setColour(colour);
    g.strokePath(arc, juce::PathStrokeType(thickness, juce::PathStrokeType::curved,
                                           juce::PathStrokeType::rounded));
}

void drawLinkSymbol(juce::Graphics& g, juce::Point<float> centre, float size, juce::Colour colour,
                    bool linked)
{
    const auto ringW = size * 0.62f;
    const auto ringH = size * 0.40f;
    // The rings are 0.62 × size wide. Linked, their centres are 0.42 × size apart, so they
    // overlap. Separated, they are 0.66 × size apart, which leaves a gap.
    const auto offset = linked ? size * 0.21f : size * 0.33f;
    const auto thickness = size * 0.09f;
    g.setColour(colour);

    for (const auto side : {-1.0f, 1.0f})
    {
        juce::Rectangle<float> ring(ringW, ringH);
        ring.setCentre(centre.x + side * offset, centre.y);
        g.drawRoundedRectangle(ring, ringH * 0.5f, thickness);
    }
}

} // namespace tarnwick::gen
