#pragma once

// Lists the rasterizer keeps ordered by a 32-bit key (glyphs by their first
// row, visible glyphs by their columns).

#include <cstdint>

namespace coreplayer {

struct KeyedPair {
    int32_t key;
    void* value;
};

// Sorts pairs[first .. last] (both included) by key, ascending, in place;
// the order of equal keys is not kept.
void sortKeyedPairs(KeyedPair* pairs, int32_t first, int32_t last);

} // namespace coreplayer
