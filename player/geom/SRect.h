#pragma once

// A rectangle in twips: xmin, xmax, ymin, ymax in that order; y grows
// downwards. Empty rectangles hold kEmpty in every field.

#include <cstdint>

#include "player/geom/SPoint.h"

namespace coreplayer {

struct SRECT {
    static constexpr int32_t kEmpty = 0x7ffffff;

    int32_t xmin = kEmpty;
    int32_t xmax = kEmpty;
    int32_t ymin = kEmpty;
    int32_t ymax = kEmpty;

    bool isEmpty() const { return xmin == kEmpty; }
    void setEmpty() { xmin = xmax = ymin = ymax = kEmpty; }

    // 0 (xmin, ymax), 1 (xmax, ymax), 2 (xmax, ymin), 3 (xmin, ymin), 4 to 7
    // the edge middles (bottom, right, top, left), any other the centre.
    static SPOINT getCorner(const SRECT& r, int32_t index);
    static void setMaximal(SRECT& r);
    // Moves each edge of r by the matching edge's move from `from` to `to`,
    // scaled by r's size against from's.
    static void mapEdges(SRECT& r, const SRECT& from, const SRECT& to);
    static void interpolate(const SRECT& r0, const SRECT& r1, int32_t ratio, SRECT& out);
    // Grows every edge outwards by amount (inwards for inset), an edge held
    // at the end of the 32-bit range (where script coordinates saturate);
    // an inverted result is empty, and empty stays empty.
    static void outset(SRECT& r, int32_t amount);
    static void inset(SRECT& r, int32_t amount) { outset(r, -amount); }
    // An empty operand gives the other; out may be either operand.
    static void unionWith(SRECT& out, const SRECT& a, const SRECT& b);
    // Empty when either operand is or they do not overlap (touching edges
    // overlap); out may be either operand.
    static void intersect(SRECT& out, const SRECT& a, const SRECT& b);
    // Both empty, or neither and every edge within the tolerance.
    static bool nearlyEqual(const SRECT& a, const SRECT& b, int32_t tolerance);
    // Grows r to take the point in; an empty r becomes the point.
    static void includePoint(SRECT& r, const SPOINT& p);
};

} // namespace coreplayer
