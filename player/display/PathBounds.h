#pragma once

// The fill and stroke bounds of a drawing's paths and triangle lists, in
// twips: the fill bounds take each segment's box, the stroke bounds the
// same box widened on every side by half the stroke, or by the miter's
// reach where miters are drawn.

#include <cstdint>

#include "player/display/PathCommandWalk.h"
#include "player/geom/SPoint.h"
#include "player/geom/SRect.h"

namespace coreplayer {

class PathStorage;

// miterLimit in 8.8, taken raw; 0 draws no miters.
int32_t strokeHalfWidth(int32_t width, int32_t miterLimit);

// Both bounds start empty. current: the pen before the range, and after it.
void pathBounds(const PathStorage& storage, const PathRange& range, int32_t swfVersion, int32_t strokeWidth,
                int32_t miterLimit, SRECT& fillBounds, SRECT& strokeBounds, SPOINT& current);

// Over the vertex floats first to end.
void triangleBounds(const PathStorage& storage, uint32_t vertexStart, uint32_t vertexEnd, int32_t strokeWidth,
                    int32_t miterLimit, SRECT& fillBounds, SRECT& strokeBounds);

} // namespace coreplayer
