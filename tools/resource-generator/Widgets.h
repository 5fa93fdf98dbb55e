#pragma once

#include "tools/resource-generator/Palette.h"

namespace tarnwick::gen
{

enum class SyncState
{
    joined,  // sync on and joined with the other Receivers
    waiting, // sync on, not joined yet
};

enum class SwitchLook
{
    off,
    on,
    onSolid, // an older "on" look, kept in the VORN tables but not drawn by any editor
};

/** VORN hardware button with an LED bar (92 x 60, drawn at half size). */
juce::Image vornButton(bool on);
/** VORN sync button: the link symbol, green once joined, amber while waiting. */
juce::Image vornSyncButton(SyncState state);
/** VORN slide switch (58 x 32). */
juce::Image vornSwitch(SwitchLook look);
/** A flat combo-box body with its arrow zone (204 x 26). */
juce::Image menuBackground();

/** Base edition pad (75 x 55): the selector buttons and the sync toggle's off state. */
juce::Image basePad(bool on);
/** Base edition sync pad. */
juce::Image baseSyncPad(SyncState state);
/** Base edition slide switch (50 x 26). */
juce::Image baseSwitch(bool on);
/** Tick ladder behind the base Receiver's threshold fader (25 x 305). */
juce::Image thresholdScale();

} // namespace tarnwick::gen
