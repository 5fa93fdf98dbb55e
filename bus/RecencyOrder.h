#pragma once

#include <cstdint>

namespace tarnwick
{

/**
    Items of an array in the order they were last written, least recent
    first, as a list threaded through the items' own `lessRecent` and
    `moreRecent` indices (-1 at the ends). Every step is constant time, so the
    item written longest ago is found without a search.
*/
struct RecencyOrder
{
    std::int32_t leastRecent = -1, mostRecent = -1;

    bool empty() const noexcept { return leastRecent < 0; }

    template <typename Items> void remove(Items& items, std::int32_t i) noexcept
    {
        auto& item = items[(std::size_t) i];
        if (item.lessRecent >= 0)
            items[(std::size_t) item.lessRecent].moreRecent = item.moreRecent;
        else
            leastRecent = item.moreRecent;
        if (item.moreRecent >= 0)
            items[(std::size_t) item.moreRecent].lessRecent = item.lessRecent;
        else
            mostRecent = item.lessRecent;
        item.lessRecent = item.moreRecent = -1;
    }

    template <typename Items> void append(Items& items, std::int32_t i) noexcept
    {
        auto& item = items[(std::size_t) i];
        item.lessRecent = mostRecent;
        item.moreRecent = -1;
        if (mostRecent >= 0)
            items[(std::size_t) mostRecent].moreRecent = i;
        else
            leastRecent = i;
        mostRecent = i;
    }

    /** Item i, already listed, was written now. */
    template <typename Items> void touch(Items& items, std::int32_t i) noexcept
    {
        if (mostRecent == i)
            return;
        remove(items, i);
        append(items, i);
    }
};

} // namespace tarnwick
