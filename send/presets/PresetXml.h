#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarnwick
{

/**
    A preset file: an XML element (written as "PARAMETERS") with one attribute
    per stored parameter ID holding the parameter's normalised value, in a
    per-kind folder under the user's documents folder. Message thread only.
*/
struct PresetXml
{
    static constexpr const char* extension = ".preset";
    static constexpr const char* wildcard = "*.preset";
    static constexpr const char* tag = "PARAMETERS";

    /** The user's documents folder as the framework resolves it, or none when
        it hangs from no home: without one the framework falls back to a folder
        at the filesystem root. */
    static juce::File documentsFolder();

    /** The rule documentsFolder applies to what the framework resolved. */
    static juce::File usableDocumentsFolder(const juce::File& home, const juce::File& documents);

    /** documents / relativeFolder, or none when there is no documents folder. */
    static juce::File folder(const juce::File& documents, const juce::String& relativeFolder);

    /** A preset's name: its file name without the last extension. */
    static juce::String presetName(const juce::File& file);

    /** The file a preset of that name lives in, or none without a folder or a name. */
    static juce::File fileFor(const juce::File& folder, const juce::String& name);

    /** The preset files of the folder, in the order the listing returns them. */
    static juce::Array<juce::File> list(const juce::File& folder);

    /** The stored parameters' values as the preset's text (UTF-8, CR LF). */
    static juce::String createText(juce::AudioProcessorValueTreeState& parameters,
                                   const juce::StringArray& ids);

    /** Writes the preset through a temporary file moved over the target; false
        when nothing was written. */
    static bool write(const juce::File& file, juce::AudioProcessorValueTreeState& parameters,
                      const juce::StringArray& ids);

    /** Reads a preset file with the guarded parser and applies the listed IDs
        it holds; a file that is too large, damaged or not XML changes nothing.
        A file edited by hand may start with a byte-order mark and blank lines.
        Any root tag and attribute order; non-finite values are skipped, the
        others clamped to 0..1. Returns whether the file was read. */
    static bool load(const juce::File& file, juce::AudioProcessorValueTreeState& parameters,
                     const juce::StringArray& ids);

    /** load() on text already read. */
    static bool apply(const juce::MemoryBlock& text, juce::AudioProcessorValueTreeState& parameters,
                      const juce::StringArray& ids);

    /** Sets every listed parameter to its default. */
    static void resetToDefaults(juce::AudioProcessorValueTreeState& parameters,
                                const juce::StringArray& ids);
};

} // namespace tarnwick
