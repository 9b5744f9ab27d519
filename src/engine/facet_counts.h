#pragma once

#include <algorithm>
#include <array>
#include <string>

namespace zentriscal {

// The facet counts a kaleidoscope can have, smallest first: the menu's
// items, the keys that step through them and the batch tool's --facets all
// take them from here.
inline constexpr std::array<int, 8> kFacetCounts { 6, 8, 10, 12, 14, 16, 18, 20 };

// The count a new window and the batch tool start with.
inline constexpr int kDefaultFacetCount = 14;

inline constexpr bool IsFacetCount(int count)
{
    return std::find(kFacetCounts.begin(), kFacetCounts.end(), count) != kFacetCounts.end();
}

// "6, 8, 10, 12, 14, 16, 18 or 20", for messages and help texts.
inline std::string FacetCountList()
{
    std::string list;
    for (std::size_t i = 0; i < kFacetCounts.size(); ++i) {
        if (i > 0)
            list += i + 1 == kFacetCounts.size() ? " or " : ", ";
        list += std::to_string(kFacetCounts[i]);
    }
    return list;
}

} // namespace zentriscal
