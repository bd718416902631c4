#pragma once

// What a display list asks of the view that keeps its stage videos: once a
// frame, that each places its picture; and, drawn in software, the pictures
// to paint under the stage, each with the window rectangle it covers and the
// part of the picture shown there, and the rectangles of the planes the
// display context shows below the stage, which the paint leaves clear;
// drawn on the GPU, the context's planes at the start of the frame.

#include <cstdint>

#include "player/render/raster/RasterContext.h"

namespace coreplayer {

class SBitmapCore;

class StageVideoHost {
public:
    // Each stage video with a plane places its picture within its device
    // rectangle cut to the clip (none: uncut).
    virtual void layoutStageVideos(const SRECT* clip) = 0;
    // Up to capacity pictures into rects and pictures; their count.
    virtual int32_t softwareVideoPlanes(RasterContext::BitmapRect* rects, SBitmapCore** pictures,
                                        int32_t capacity) = 0;
    // Up to capacity window rectangles (pixels) into holes; their count.
    virtual int32_t videoPlaneHoles(SRECT* holes, int32_t capacity) = 0;
    // Drawn on the GPU: the display context's planes into the frame just
    // begun, before the tree.
    virtual void drawContextPlanes() = 0;

protected:
    ~StageVideoHost() = default;
};

} // namespace coreplayer
