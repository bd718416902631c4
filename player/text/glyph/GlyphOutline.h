#pragma once

// A glyph's outline in a 1024-unit em square, y pointing down, as the font
// code builds it for the rasterizer.

#include <cstdint>
#include <vector>

namespace coreplayer {

struct GlyphPoint {
    static constexpr int32_t kMove = 0;
    static constexpr int32_t kLine = 1;
    static constexpr int32_t kCurve = 2;

    int32_t type = kMove;
    float x = 0;
    float y = 0;
    // The control point of a curve.
    float cx = 0;
    float cy = 0;
};

struct GlyphOutline {
    static constexpr int32_t kFilled = 0;

    int32_t kind = kFilled;
    float strokeWidth = 0;
    float xmin = 0;
    float ymin = 0;
    float xmax = 0;
    float ymax = 0;
    float emSize = 1024.0f;
    int32_t glyphCode = 0;
    int32_t contourCount = 0;
    std::vector<GlyphPoint> points;
};

} // namespace coreplayer
