#pragma once

// The platform layer that shows a Dudud3A's frames on the stage view, as
// the view's display context hands it out by layer index: where it lies in
// view pixels and which part of the back buffer it shows.

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

class Dudud3ALayer {
public:
    virtual void setFrame(const SRECT& pixels) = 0;
    // Applies the frame, only when it changed since the last update.
    virtual void updateGeometry() = 0;
    // (0, 0, width, height) of the back buffer.
    virtual void setSourceRect(int32_t width, int32_t height) = 0;

protected:
    ~Dudud3ALayer() = default;
};

} // namespace coreplayer
