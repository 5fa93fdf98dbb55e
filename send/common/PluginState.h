#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <initializer_list>

namespace tarnwick
{

/** The saved state handed to the host: the framework's binary XML wrapper
    ("VC2!", length, UTF-8 XML, terminating zero) around the parameter tree. */
void writePluginState(juce::AudioProcessorValueTreeState& parameters,
                      juce::MemoryBlock& destination);

/** Replaces the parameter tree from a saved state, keeping only what
    writePluginState writes for this tree: a PARAM with its id and value for
    each of the tree's parameters, and on the root the numbers named in
    rootNumbers. Other attributes and PARAM elements of unknown ids are
    dropped; a parameter the state leaves out keeps its value. Anything that
    is not a state of this tree (wrong magic, bad length, broken XML, another
    root tag, a child other than PARAM, a value or root number that is not a
    finite number) changes nothing and returns false. */
bool readPluginState(juce::AudioProcessorValueTreeState& parameters, const void* data,
                     int sizeInBytes, std::initializer_list<juce::Identifier> rootNumbers = {});

} // namespace tarnwick
