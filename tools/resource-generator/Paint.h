#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarnwick::gen
{

/** A cleared software image; ARGB unless rgb is set (opaque backgrounds). */
juce::Image makeImage(int width, int height, bool rgb = false);

/** The embedded typeface, loaded once from the font file the build embeds. */
void setTypeface(juce::Typeface::Ptr typeface);
juce::Font font(float height, float kerning = 0.0f);

void drawText(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
              float height, juce::Colour colour,
              juce::Justification justification = juce::Justification::centred,
              float kerning = 0.0f);

/** Soft shadow under a rounded rectangle, built from a few widening translucent layers. */
void softShadow(juce::Graphics& g, juce::Rectangle<float> area, float corner, float spread,
                float alpha, float dy = 0.0f);

/** A glow around a rounded rectangle in the given colour. */
void glow(juce::Graphics& g, juce::Rectangle<float> area, float corner, float spread,
          juce::Colour colour, float alpha);

/** Point on a circle; angle in radians clockwise from 12 o'clock. */
juce::Point<float> polar(juce::Point<float> centre, float radius, float angle);

/** Arc stroked with round ends between two angles (radians, clockwise from 12 o'clock). */
void strokeArc(juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to,
               float thickness, juce::Colour colour);

/** Two interlocking (linked) or separated rings: the sync symbol. */
void drawLinkSymbol(juce::Graphics& g, juce::Point<float> centre, float size, juce::Colour colour,
                    bool linked);

} // namespace tarnwick::gen
