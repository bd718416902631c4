#pragma once

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

class CGBitmapSurface;

// What a text device draws into between the begin and end of a drawing: the
// platform's context over a surface's pixels, which it keeps clipped and
// restores when it goes.
class DrawingContext {
public:
    virtual ~DrawingContext() = default;

    using Factory = DrawingContext* (*)(CGBitmapSurface* surface, const SRECT* clip, int32_t originX, int32_t originY);
    // The platform's contexts; null takes them away.
    static void installFactory(Factory factory);
    // A context over the surface whose pixel (0, 0) shows the device pixel
    // (originX, originY), clipped to clip in device pixels (the whole surface
    // without one); null without a platform, which draws no device text.
    static DrawingContext* create(CGBitmapSurface* surface, const SRECT* clip, int32_t originX = 0,
                                  int32_t originY = 0);
};

} // namespace coreplayer
