#pragma once

#include "send/presets/PresetKind.h"

namespace tarnwick
{

/** The VORN Receiver's presets: envelope, carve and lookahead, in the folder both Receiver
    editions share. Built on first use; lives until the module unloads. */
const PresetKind& receiverVornPresetKind();

} // namespace tarnwick
