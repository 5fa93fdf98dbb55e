#pragma once

#include "send/presets/PresetKind.h"

namespace tarnwick
{

/** The VORN Send's presets: its thirteen equaliser and compressor settings, in their own
    folder. Built on first use; lives until the module unloads. */
const PresetKind& sendVornPresetKind();

} // namespace tarnwick
