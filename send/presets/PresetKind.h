#pragma once

#include <juce_core/juce_core.h>

namespace tarnwick
{

/** What differs between the preset boxes of the editions. */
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

/** The three kinds; each is built on first use and lives until the module
    unloads. The two Receivers share one folder. */
const PresetKind& sendVornPresetKind();
const PresetKind& receiverVornPresetKind();
const PresetKind& receiverBasePresetKind();

} // namespace tarnwick
