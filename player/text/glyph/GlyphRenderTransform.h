#pragma once

// How a normalised outline lands in one image's pixels, with the cutoffs and
// modes the rasterizer renders it under.

#include <cstdint>

namespace coreplayer {

struct GlyphRenderTransform {
    // image x = a u + b v + tx, image y = c u + d v + ty.
    float a = 1;
    float b = 0;
    float tx = 0;
    float c = 0;
    float d = 1;
    float ty = 0;
    float zero0 = 0;
    float zero1 = 0;
    float one = 1.0f;
    int32_t displayMode = 0;
    int32_t gridFit = 0;
    float outsideCutoff = 0;
    float insideCutoff = 0;
    float requestOne = 1.0f;
    float one2 = 1.0f;
    int32_t filterFlag = 0;
    float fringeStrength = 0;
    // Pixels per normalised unit, the hinter's scale.
    float scale = 0;
};

} // namespace coreplayer
