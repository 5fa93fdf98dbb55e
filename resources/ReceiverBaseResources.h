#pragma once

#include "resources/ResourceTable.h"

// Resource table of the TarnwickReceiver module: its images and the Montserrat Regular typeface.
// Generated at build time; see resources/CMakeLists.txt.
namespace tarnwick::base::receiver::BinaryData
{

/** Bytes of the named resource, or null; size is written on every call (0 on a miss). */
const char* getNamedResource(const char* resourceNameUTF8, int& dataSizeInBytes) noexcept;

extern const char* const MontserratRegular_ttf;
extern const int MontserratRegular_ttfSize;

extern const char* const namedResourceList[];
extern const int namedResourceListSize;

/** The lookup and the typeface bytes, as the look-and-feels take them. */
extern const ResourceTable table;

} // namespace tarnwick::base::receiver::BinaryData
