#pragma once

// Comparing what was drawn: rendered images and screenshots alike.
#include <juce_graphics/juce_graphics.h>

namespace tarnwick::test
{

/** True when both images are valid, have the same size and the same pixels. */
inline bool samePixels(const juce::Image& a, const juce::Image& b)
{
    if (!a.isValid() || !b.isValid() || a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

/** A copy of the image's pixels inside the area. */
inline juce::Image region(const juce::Image& image, juce::Rectangle<int> area)
{
    return image.getClippedImage(area).createCopy();
}

} // namespace tarnwick::test
