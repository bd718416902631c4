#pragma once

// The point of one object nearest to a query point, while that object is
// tested: a touch that misses everything still finds what it nearly hit.

#include <cstdint>

#include "player/geom/SPoint.h"

namespace coreplayer {

struct HitCandidate {
    SPOINT query;
    int32_t tolerance = 0;
    // Starts at the tolerance: only points nearer than it are taken.
    int32_t minimum = 0;
    SPOINT point;

    static HitCandidate around(const SPOINT& query, int32_t tolerance);
    // The point becomes the candidate when it lies nearer than every
    // earlier one (octant length).
    void offer(const SPOINT& p);
    bool found() const { return minimum < tolerance; }
};

} // namespace coreplayer
