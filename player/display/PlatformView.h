#pragma once

// What a display list asks of the platform view that presents it: the
// surface to draw into, the GPU renderer when it draws with the GPU, the
// visible part of the stage and how it presents.

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

class GpuRenderer;
class PlatformBitmap;

class PlatformView {
public:
    // The window presents only the changed bounds it is given.
    static constexpr int32_t kPartialPresent = 1;

    virtual ~PlatformView() = default;
    virtual PlatformBitmap* platformBitmap() = 0;
    // Null while the view draws in software.
    virtual GpuRenderer* gpuRenderer() { return nullptr; }
    // False when the view keeps no visible rectangle; else the rectangle in pixels.
    virtual bool visibleRect(SRECT& out) const { return false; }
    virtual int32_t presentMode() const { return 0; }
    virtual bool hasVideoOverlay() const { return false; }
};

} // namespace coreplayer
