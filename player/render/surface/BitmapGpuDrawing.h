#pragma once

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

// How a GPU-backed surface keeps its texture up to date with drawing done
// on its memory; every CPU surface answers none.
class BitmapGpuDrawing {
public:
    virtual ~BitmapGpuDrawing() = default;
    // The CPU changed the rectangle (pixels) of the surface's memory.
    virtual void cpuChangedRect(const SRECT& rect, int32_t uploadFlags) = 0;
};

} // namespace coreplayer
