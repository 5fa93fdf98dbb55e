#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace tarnwick::test
{

inline juce::File fixtureBundle()
{
    return juce::File(TARNWICK_FIXTURE_BINARY_DIR).getParentDirectory().getParentDirectory();
}

inline juce::File testHostProgram()
{
    return juce::File(TARNWICK_TESTHOST_PROGRAM);
}

// Whether editors can open: tests that need it skip without.
inline bool hasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

} // namespace tarnwick::test
