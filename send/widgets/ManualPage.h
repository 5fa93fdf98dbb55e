#pragma once

#include <juce_core/juce_core.h>

namespace tarnwick
{

/** The manual pages that ship inside each module's bundle, in Contents/Resources. */
inline constexpr const char* vornManualPage = "manual-vorn.html";
inline constexpr const char* baseManualPage = "manual.html";

/** The bundled page of the module this code is linked into: the module's binary lies in
    <bundle>/Contents/<arch>-linux, its pages in <bundle>/Contents/Resources. */
juce::File bundledManualPage(const char* fileName);

/** Opens the bundled page in the default browser; nothing is reported when none opens. */
void openManualPage(const char* fileName);

} // namespace tarnwick
