#pragma once

#include <juce_core/juce_core.h>

// The four built VST3 bundles, by path, as a host finds them.
namespace tarnwick::test::bundles
{

inline juce::File sendVorn()
{
    return juce::File(TARNWICK_BUNDLE_SEND_VORN);
}
inline juce::File receiverVorn()
{
    return juce::File(TARNWICK_BUNDLE_RECEIVER_VORN);
}
inline juce::File sendBase()
{
    return juce::File(TARNWICK_BUNDLE_SEND_BASE);
}
inline juce::File receiverBase()
{
    return juce::File(TARNWICK_BUNDLE_RECEIVER_BASE);
}
inline juce::File testHostProgram()
{
    return juce::File(TARNWICK_TESTHOST_PROGRAM);
}

} // namespace tarnwick::test::bundles
