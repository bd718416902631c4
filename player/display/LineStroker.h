#pragma once

// The line stroker's side as the drawing builders see it: a stroke is
// started with its style, takes the segments of its outline in device
// units, and is finished before the next one starts. The rasterizer's
// stroker turns them into filled edges.

#include <cstdint>

#include "player/geom/Curve.h"

namespace coreplayer {

class RColor;

class LineStroker {
public:
    virtual ~LineStroker() = default;
    // Caps, joint and hinting as a line style's flags; the miter limit in
    // 8.8, 0 unless the joint is a miter. Set before the stroke starts.
    virtual void setLineFlags(uint32_t flags, int32_t miterLimit) = 0;
    // Starts a stroke of the width (device units) painted with fill.
    virtual void setLineStyle(int32_t width, RColor* fill) = 0;
    virtual void addSegment(const CURVE& segment) = 0;
    virtual void finishStroke() = 0;
};

} // namespace coreplayer
