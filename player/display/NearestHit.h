#pragma once

// The nearest miss of one pointer search: the object whose drawing came
// closest to the point within a tolerance and inside the stage, and the
// interactive object that owns it, which the display list may pick when
// nothing was hit exactly.

#include <cstdint>

#include "player/display/HitCandidate.h"
#include "player/geom/SPoint.h"
#include "player/geom/SRect.h"

namespace coreplayer {

class SObject;

struct NearestHit {
    SPOINT point;
    int32_t tolerance = 0;
    SRECT clip;
    // 0: the record takes no candidates.
    int32_t bestDistance = 0;
    SObject* object = nullptr;
    SPOINT bestPoint;
    // The interactive object the best drawing belongs to.
    SObject* owner = nullptr;

    // The tolerance is the larger radius, compared unsigned.
    void init(const SPOINT& p, int32_t toleranceX, int32_t toleranceY, const SRECT& clipRect);
    // The record takes no more candidates.
    void clear();
    // The candidate's point is kept when it is nearer than the best so far
    // and lies in the clip.
    void offer(SObject* candidateObject, const HitCandidate& candidate);
    // A candidate for an object tested under this record.
    HitCandidate candidate() const { return HitCandidate::around(point, tolerance); }
};

} // namespace coreplayer
