/*
 * Build-time paths to the fixture plug-in bundle and to the test host program.
 */
#pragma once

#include <juce_core/juce_core.h>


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

} // namespace tarnwick::test
