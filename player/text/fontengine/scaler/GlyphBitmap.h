#pragma once

#include <cstdint>

namespace fontengine {

// A glyph's coverage as the caller receives it, rows one after another in
// increasing device y. The caller owns the buffer.
struct GlyphBitmap {
    int32_t width = 0, height = 0;
    int32_t left = 0, top = 0;
    int32_t penX = 0, penY = 0;
    int32_t rowBytes = 0;
    uint64_t capacity = 0;
    uint8_t* pixels = nullptr;
};

} // namespace fontengine
