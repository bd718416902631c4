#pragma once

// Random noise of bitmap data: every pixel of a rectangle of a 32-bit
// surface takes its selected channels from the minimal standard generator
// of Park and Miller, each value spread over low..high.

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

class PlatformBitmap;

// Channel bits of the noise calls.
enum NoiseChannel : uint32_t {
    kNoiseRed = 1,
    kNoiseGreen = 2,
    kNoiseBlue = 4,
    kNoiseAlpha = 8,
};

struct NoiseSettings {
    int32_t seed = 0;
    // 0 <= low <= high <= 255.
    uint32_t low = 0;
    uint32_t high = 255;
    uint32_t channels = kNoiseRed | kNoiseGreen | kNoiseBlue;
    bool grayScale = false;
};

class BitmapNoise {
public:
    // The generator's next state: 16807 x (s mod 127773) - 2836 x (s div
    // 127773), plus 2^31 - 1 when that is not positive.
    static int32_t nextRandom(int32_t state);

    // Rows top to bottom, each pixel left to right; the generator carries
    // on from pixel to pixel. Alpha is drawn only on a transparent surface
    // with kNoiseAlpha, else 255.
    static void fill(PlatformBitmap& surface, const SRECT& rect, const NoiseSettings& settings);
};

} // namespace coreplayer
