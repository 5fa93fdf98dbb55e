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

/** Where the base Receiver's threshold slider lies in its editor, and how far below its top
    the framework's layout starts the slider's track. */
inline constexpr int thresholdSliderTop = 208;
inline constexpr int thresholdTrackIndent = 12;

/** Editor y of the base Receiver's printed threshold mark for a value in dB (-50 to 0). */
float thresholdMarkY(float db);

} // namespace tarnwick::gen
