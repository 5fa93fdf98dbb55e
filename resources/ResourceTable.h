#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tarnwick
{

/** A module's resource lookup: resource name to its bytes, with the byte count written on
    every call (0 on a miss). */
using ResourceLookup = const char* (*) (const char* resourceNameUTF8, int& dataSizeInBytes);

/** What the look-and-feels need from their module's resource table: the lookup for images and
    the typeface's bytes, which are taken directly rather than by name. */
struct ResourceTable
{
    ResourceLookup getNamedResource;
    const char* typefaceData;
    int typefaceSize;
};

/** Hash of a resource name: h = 31 h + b over its bytes, each byte taken as a signed char,
    modulo 2^32. The bytes 0x80 to 0xFF therefore count as b - 256. */
constexpr std::uint32_t resourceNameHash(const char* name) noexcept
{
    std::uint32_t h = 0;

    for (; *name != 0; ++name)
        h = 31u * h +
            static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*name)));

    return h;
}

/** One row of a generated resource table; rows are sorted by hash. */
struct ResourceEntry
{
    std::uint32_t hash;
    const char* name;
    const char* data;
    int size;
};

/** Finds a resource by name among rows sorted by hash. The name is compared after the hash
    matched, so a name outside the set never yields another resource's bytes. */
inline const char* findResource(const ResourceEntry* rows, std::size_t count, const char* name,
                                int& size) noexcept
{
    size = 0;

    if (name == nullptr || *name == 0)
        return nullptr;

    const auto hash = resourceNameHash(name);
    const auto* end = rows + count;
    const auto* row = std::lower_bound(
        rows, end, hash, [](const ResourceEntry& r, std::uint32_t h) { return r.hash < h; });

    if (row == end || row->hash != hash || std::strcmp(row->name, name) != 0)
        return nullptr;

    size = row->size;
    return row->data;
}

} // namespace tarnwick
