#pragma once

#include <juce_core/juce_core.h>

namespace tarnwick
{

/** What differs between the preset boxes of the editions. Each edition's editor defines its
    own kind and hands it to its preset box. */
struct PresetKind
{
    /** Folder under the user's documents folder. */
    juce::String relativeFolder;
    /** The stored parameter IDs, in the order a preset file lists them. */
    juce::StringArray presetParameterIds;
    /** The box's text while nothing is selected. */
    juce::String textWhenNothingSelected;
    /** A separator and "Save Preset..." end the list; otherwise the editor
        has a "Save" button. */
    bool saveItemInBox = true;
};

} // namespace tarnwick
