#pragma once

// Perlin noise of bitmap data: the turbulence function of the usual
// filter of that name (a lattice of 256 entries, four gradient tables, all
// drawn from the Park and Miller generator), summed over octaves per
// channel into a rectangle of a 32-bit surface, optionally stitched so
// that the rectangle tiles.

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

class PlatformBitmap;

struct PerlinSettings {
    double baseX = 0;
    double baseY = 0;
    // At most 255.
    int32_t octaves = 0;
    int32_t seed = 0;
    bool stitch = false;
    // A fractal sum, else turbulence (the sum of magnitudes).
    bool fractal = false;
    // NoiseChannel bits.
    uint32_t channels = 7;
    bool grayScale = false;
};

class PerlinNoise {
public:
    // offsetsX and offsetsY hold an offset per octave in pixels (null: all
    // 0). Answers whether the pixels were written.
    static bool render(PlatformBitmap& surface, const SRECT& rect, const PerlinSettings& settings,
                       const double* offsetsX, const double* offsetsY);
};

} // namespace coreplayer
