#pragma once

#include <cstdint>

namespace coreplayer {

// The surface the GPU renderer draws a stage on, as its host describes it;
// the renderer compares successive descriptions to notice a change.
struct GLDrawableConfig {
    uint64_t origin = 0;
    // The host's stage view, never dereferenced by the renderer.
    const void* stageView = nullptr;
    // Device pixels.
    int32_t width = 0;
    int32_t height = 0;
    bool visible = false;
    bool fullScreen = false;
    int32_t redBits = 0;
    int32_t greenBits = 0;
    int32_t blueBits = 0;
    int32_t alphaBits = 0;
    // The initial window's "depthAndStencil" setting.
    bool depthAndStencil = false;
    bool forcedChange = false;
    bool depthWanted = false;
    bool stencilWanted = false;
    // The default of the window's coverage-sampling capability.
    bool coverageSampling = false;

    bool operator==(const GLDrawableConfig&) const = default;
};

} // namespace coreplayer
