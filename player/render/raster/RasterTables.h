#pragma once

// The rasterizer's lookup tables. They replace divisions and clamps in the
// per-pixel loops; their contents are fixed, so they are built once per
// process and only read afterwards, by band threads too.

#include <cstdint>

namespace coreplayer {

struct RasterTables {
    // Bands the rasterizer may paint at once: the CPU count, 1 to 15.
    int32_t threadCount = 1;
    // 65280 / i: multiplying a premultiplied channel by entry a and shifting
    // right by 8 undoes premultiplication by alpha a.
    uint32_t reciprocal255[256] = {};
    uint32_t reciprocal24[513] = {};
    float reciprocalFloat[513] = {};
    // Indexed by (y & 3) * 4 + (x & 3).
    uint8_t ditherMatrix4x4[16] = {};
    // Indexed by (channel + dither) >> 3, which reaches 32 and saturates.
    uint16_t pack555Red[33] = {};
    uint16_t pack555Green[33] = {};
    uint8_t pack555Blue[33] = {};
    uint32_t expand5To8[32] = {};
    // An opaque word from a 1-5-5-5 pixel in three lookups and two ors.
    uint32_t expand5To8Red[32] = {};
    uint32_t expand5To8Green[32] = {};
};

inline constexpr int32_t kMaxRasterThreads = 15;

// Builds the tables on first use.
void initRasterTables();
const RasterTables& rasterTables();

} // namespace coreplayer
