/*
 * Keeps the nearest of the candidates that objects bring, if its point lies in the clip, edges
 * included; bestDistance is the distance to beat, and 0 shuts the record.
 */
#include "player/display/NearestHit.h"

namespace coreplayer {

namespace {

bool inside(const SRECT& r, const SPOINT& p)
{
    return !r.isEmpty() && p.x >= r.xmin && p.x <= r.xmax && p.y >= r.ymin && p.y <= r.ymax;
}

} // namespace

void NearestHit::init(const SPOINT& p, int32_t toleranceX, int32_t toleranceY, const SRECT& clipRect)
{
    *this = NearestHit();
    point = p;
    // Unsigned, a negative radius beats any positive one; bestDistance is then negative and offer
    // takes nothing.
    tolerance = uint32_t(toleranceX) > uint32_t(toleranceY) ? toleranceX : toleranceY;
    clip = clipRect;
    bestDistance = tolerance;
}

void NearestHit::clear()
{
    tolerance = 0;
    bestDistance = 0;
}

void NearestHit::offer(SObject* candidateObject, const HitCandidate& candidate)
{
    if (bestDistance <= 0 || candidate.minimum >= bestDistance || !inside(clip, candidate.point))
        return;
    bestDistance = candidate.minimum;
    object = candidateObject;
    bestPoint = candidate.point;
}

} // namespace coreplayer
