#pragma once

#include <juce_core/juce_core.h>

namespace tarnwick::carve
{

// The carve frequency control: 20 Hz to 20 kHz on a log scale whose middle is
// 2 kHz and flat around it, with values snapped to musically useful steps.
float carveFreqFrom0To1(float start, float end, float proportion);
float carveFreqTo0To1(float start, float end, float hertz);
float carveFreqSnap(float start, float end, float hertz);

juce::String carveFreqToText(float hertz, int maximumLength = 0);
float carveFreqFromText(const juce::String& text);
juce::String carveDepthToText(float decibels, int maximumLength = 0);
juce::String carveWidthToText(float width, int maximumLength = 0);

} // namespace tarnwick::carve
