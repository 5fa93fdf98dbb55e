#pragma once

#include "tools/resource-generator/Catalogue.h"

namespace tarnwick::gen
{

/** Names of the module that share a 32-bit hash; empty when the lookup can tell them apart. */
juce::StringArray findHashCollisions(const ModuleSpec& module);

/** Writes the module's table source: its files embedded with .incbin (each followed by a zero
    byte), the rows sorted by name hash, the lookup and the typeface. Identical files are
    embedded once. Returns the source text. */
juce::String writeTableSource(const ModuleSpec& module, const juce::File& imagesDir,
                              const juce::File& typefaceFile);

/** Replaces the file only when its content changes, so unchanged outputs keep their time. */
bool replaceIfChanged(const juce::File& file, const juce::MemoryBlock& content);

} // namespace tarnwick::gen
