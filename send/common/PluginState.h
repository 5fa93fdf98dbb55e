#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarnwick
{

/** The saved state handed to the host: the framework's binary XML wrapper
    ("VC2!", length, UTF-8 XML, terminating zero) around the parameter tree. */
void writePluginState(juce::AudioProcessorValueTreeState& parameters,
                      juce::MemoryBlock& destination);

/** Replaces the parameter tree from a saved state. Anything that is not a
    state of this tree (wrong magic, bad length, broken XML, another root tag)
    changes nothing and returns false. */
bool readPluginState(juce::AudioProcessorValueTreeState& parameters, const void* data,
                     int sizeInBytes);

} // namespace tarnwick
