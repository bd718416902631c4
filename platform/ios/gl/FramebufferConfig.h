#pragma once

// One framebuffer configuration the screen offers a display context, and the
// table of them.

#include <cstdint>
#include <span>

namespace vyr {

struct FramebufferConfig {
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    int32_t alpha = 0;
    int32_t bitsPerPixel = 0;
    int32_t depth = 0;
    int32_t stencil = 0;
    int32_t samples = 0;
    int32_t coverageSamples = 0;
    // The drawable keeps its contents between presents.
    bool retained = false;
    // The record's position in its table.
    int32_t index = 0;
};

// The 32 configurations of the screen, the same for every surface kind.
std::span<const FramebufferConfig> screenFramebufferConfigs();

} // namespace vyr
