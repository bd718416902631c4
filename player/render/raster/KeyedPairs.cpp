#include "player/render/raster/KeyedPairs.h"

#include <utility>

namespace coreplayer {

// A quicksort around the middle element: the lists arrive nearly sorted,
// where the middle is a good pivot. The smaller side recurses so that the
// depth stays logarithmic.
void sortKeyedPairs(KeyedPair* pairs, int32_t first, int32_t last)
{
    while (first < last) {
        const int32_t pivot = pairs[first + (last - first) / 2].key;
        int32_t i = first;
        int32_t j = last;
        while (i <= j) {
            while (pairs[i].key < pivot)
                ++i;
            while (pairs[j].key > pivot)
                --j;
            if (i <= j)
                std::swap(pairs[i++], pairs[j--]);
        }
        if (j - first < last - i) {
            sortKeyedPairs(pairs, first, j);
            first = i;
        } else {
            sortKeyedPairs(pairs, i, last);
            last = j;
        }
    }
}

} // namespace coreplayer
