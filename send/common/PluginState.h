#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarnwick
{

/** Limits on XML text that comes from outside (saved states, preset files):
    the framework's parser recurses once per nesting level and holds the
    whole text in memory. */
inline constexpr size_t maxGuardedXmlBytes = 1 << 20;
inline constexpr int maxGuardedXmlDepth = 16;

/** Parses XML text from outside, or returns null without handing the
    framework's parser anything it handles badly: text that is not
    well-formed UTF-8 (or holds a zero), longer than maxGuardedXmlBytes,
    nested deeper than maxGuardedXmlDepth, cut short, or with a processing
    instruction after the declaration. */
std::unique_ptr<juce::XmlElement> parseGuardedXml(const char* utf8, size_t size);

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
