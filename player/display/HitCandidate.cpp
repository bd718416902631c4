/*
 * Narrows the points offered for one object to the nearest, the distance to beat starting at the
 * tolerance and shrinking.
 */
#include "player/display/HitCandidate.h"

#include <cstdlib>

namespace coreplayer {

HitCandidate HitCandidate::around(const SPOINT& query, int32_t tolerance)
{
    HitCandidate candidate;
    candidate.query = query;
    candidate.tolerance = tolerance;
    candidate.minimum = tolerance;
    return candidate;
}

void HitCandidate::offer(const SPOINT& p)
{
    const int64_t dx = std::llabs(int64_t(p.x) - query.x);
    const int64_t dy = std::llabs(int64_t(p.y) - query.y);
    // Past this test both differences are below minimum, so they fit 32 bits when narrowed.
    if (dx >= minimum || dy >= minimum)
        return;
    const int32_t distance = SPOINT::approxLength(SPOINT{int32_t(dx), int32_t(dy)});
    if (distance < minimum) {
        minimum = distance;
        point = p;
    }
}

} // namespace coreplayer
