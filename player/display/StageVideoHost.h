#pragma once

// What a display list drawn in software asks of the view that keeps its
// stage video planes: the pictures to paint under the stage, each with the
// window rectangle it covers and the part of the picture shown there.

#include <cstdint>

#include "player/render/raster/RasterContext.h"

namespace coreplayer {

class SBitmapCore;

class StageVideoHost {
public:
    // Up to capacity pictures into rects and pictures; their count.
    virtual int32_t softwareVideoPlanes(RasterContext::BitmapRect* rects, SBitmapCore** pictures,
                                        int32_t capacity) = 0;

protected:
    ~StageVideoHost() = default;
};

} // namespace coreplayer
