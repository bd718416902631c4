#pragma once

// A command range of a drawing's PathStorage drawn for the software
// rasterizer: segments carried to device units go to a fill's edge builder
// and to a line stroker, and, under a perspective, carried through it to a
// second pair. A subpath is filled only when its first line or curve is
// followed at once by another; a filled one that ends away from its start
// is closed for the fill alone.

#include <cstdint>

#include "player/display/PathCommandWalk.h"
#include "player/geom/Matrix.h"
#include "player/geom/SPoint.h"

namespace coreplayer {

class CurveSink;
class LineStroker;
class PathStorage;
class RColor;

// Carries a point in path units through a display object's perspective to
// device units.
class PathProjection {
public:
    virtual ~PathProjection() = default;
    virtual FloatPoint project(const FloatPoint& pathPoint) const = 0;
};

struct PathEdgeTargets {
    CurveSink* fill = nullptr;
    LineStroker* stroker = nullptr;
    // Device units; a stroke is painted with lineFill.
    int32_t strokeWidth = 0;
    RColor* lineFill = nullptr;
    // Drawn only with a projection.
    CurveSink* secondFill = nullptr;
    LineStroker* secondStroker = nullptr;
    int32_t secondStrokeWidth = 0;
};

struct PathEdgeSettings {
    // Path units to device units.
    MATRIX matrix;
    const PathProjection* projection = nullptr;
    int32_t swfVersion = 0;
    // Also the tolerance of the quadratic pieces of cubics.
    int32_t antialiasFactor = 1;
};

// last and secondLast: the device pens before the range, and after it.
void drawPathEdges(const PathStorage& storage, const PathRange& range, const PathEdgeSettings& settings,
                   const PathEdgeTargets& targets, SPOINT& last, SPOINT& secondLast);

} // namespace coreplayer
