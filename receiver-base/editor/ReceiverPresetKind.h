#pragma once

#include "send/presets/PresetKind.h"

namespace tarnwick
{

/** The base Receiver's presets: its five envelope and lookahead settings, in the folder both
    Receiver editions share, saved with a "Save" button. Built on first use; lives until the
    module unloads. */
const PresetKind& receiverBasePresetKind();

} // namespace tarnwick
