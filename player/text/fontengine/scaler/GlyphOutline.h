#pragma once

#include <cstdint>

namespace fontengine {

// A glyph's path as the caller receives it: type words each followed by their
// points as 16.16 (x, y) pairs (1 move, 2 line, 3 quadratic, 4 cubic). The
// caller owns the buffer; render calls grow it through the output callbacks.
struct GlyphOutline {
    int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int32_t penX = 0, penY = 0;
    int32_t moveCount = 0, lineCount = 0, quadCount = 0, cubicCount = 0;
    int32_t wordCount = 0;
    uint64_t capacity = 0;
    int32_t* words = nullptr;
};

} // namespace fontengine
