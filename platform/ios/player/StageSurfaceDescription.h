#pragma once

#include <cstdint>

namespace coreplayer {
struct GLDrawableConfig;
}

namespace vyr {

// What the GPU renderer is told of the stage view it draws on: its size in
// device pixels, eight bits a channel, and the depth and stencil buffers
// wanted only when the player renders with the GPU.
struct StageSurfaceDescription {
    const void* stageView = nullptr;
    // The view's bounds in points.
    double boundsWidth = 0;
    double boundsHeight = 0;
    // Device pixels per point.
    double scale = 1;
    bool fullScreen = false;
    // The initial window's "depthAndStencil" setting.
    bool depthAndStencil = false;
    int32_t renderMode = 0;

    // The GPU's bytes of a player that does not render with the GPU keep
    // the values the record had.
    void fill(coreplayer::GLDrawableConfig& config) const;
};

} // namespace vyr
