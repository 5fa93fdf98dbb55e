#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarnwick::gen
{

// Editor backgrounds: panels, captions and scales laid out around the places where each
// editor puts its controls.

juce::Image sendVornBackground();       // 800 x 600
juce::Image receiverVornBackground();   // 800 x 600
juce::Image sendBaseBackground();       // 333 x 600, RGB
juce::Image sendBaseLegacyBackground(); // 333 x 600, RGB; kept in the table, not drawn
juce::Image receiverBaseBackground();   // 1000 x 600, RGB

} // namespace tarnwick::gen
