#pragma once

// Pixels are stored with colour premultiplied by alpha. The writers of file
// formats whose colour is straight (or whose alpha is dropped) take it back
// out the same way, c * 256 / a held to 255, so that a translucent pixel reads
// alike in every format instead of darkening towards black.

#include <algorithm>
#include <cstdint>

namespace coreplayer {

inline uint32_t straightChannel(uint32_t colour, uint32_t alpha) {
    return std::min<uint32_t>(colour * 256 / alpha, 255);
}

// 0xAARRGGBB; alpha 0 and 255 leave the colour as it is.
inline uint32_t straightPixel(uint32_t pixel) {
    uint32_t alpha = pixel >> 24;
    if (alpha == 0 || alpha == 0xFF) {
        return pixel;
    }
    return (alpha << 24) | (straightChannel((pixel >> 16) & 0xFF, alpha) << 16) |
           (straightChannel((pixel >> 8) & 0xFF, alpha) << 8) | straightChannel(pixel & 0xFF, alpha);
}

inline bool rowIsOpaque(const uint32_t* row, int32_t width) {
    uint32_t alphas = 0xFF000000;
    for (int32_t x = 0; x < width; ++x) {
        alphas &= row[x];
    }
    return alphas == 0xFF000000;
}

inline void straightenRow(const uint32_t* source, int32_t width, uint32_t* out) {
    for (int32_t x = 0; x < width; ++x) {
        out[x] = straightPixel(source[x]);
    }
}

} // namespace coreplayer
