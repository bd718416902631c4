#pragma once

// At most four rectangles that must be redrawn, with their areas, in device
// units or pixels. Adding a fifth first merges the pair whose union wastes
// least; before painting, merging goes on while it saves area and
// overlapping pairs are cut into bands that do not overlap.

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

class DirtyRects {
public:
    static constexpr int32_t kCapacity = 4;

    // Width times height in 32-bit arithmetic, as every caller compares them.
    static int32_t area(const SRECT& r);
    static SRECT unionOf(const SRECT& a, const SRECT& b);
    // Overlapping or sharing an edge; an empty r touches nothing.
    static bool touches(const SRECT& r, const SRECT& s);
    static bool overlapsStrictly(const SRECT& r, const SRECT& s);
    // Divides by the factor rounding outwards; empty stays empty.
    static SRECT dividedByFactor(const SRECT& r, int32_t factor);

    int32_t count() const { return m_count; }
    const SRECT& rect(int32_t i) const { return m_rects[i]; }
    int32_t areaAt(int32_t i) const { return m_areas[i]; }
    // Room is the caller's: at most kCapacity entries.
    void append(const SRECT& r);
    void clear() { m_count = 0; }
    // Merges the cheapest pair: any pair when forced, else only a pair whose
    // union is smaller than the two areas together. False when none merged.
    bool mergeCheapestPair(bool force);
    void consolidate();

private:
    void removeAt(int32_t j);
    void splitIntoBands(int32_t i, int32_t j);

    int32_t m_count = 0;
    int32_t m_areas[kCapacity] = {};
    SRECT m_rects[kCapacity];
};

} // namespace coreplayer
