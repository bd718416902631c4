#pragma once

// What the drawing pipeline asks of one glyph, and where its image lands:
// the integer origin and size on the target, and the record kept with a
// cached image so that the image can be placed again at another pen.

#include <cstdint>

namespace coreplayer {

struct GlyphRenderRequest {
    // Pixels, y down.
    float penX = 0;
    float penY = 0;
    // Unscaled pixels, a multiple of a quarter.
    float fontSize = 0;
    int32_t resolution = 72;
    float xScale = 1;
    float yScale = 1;
    float centreX = 0;
    float centreY = 0;
    float angle = 0;
    int32_t displayMode = 0;
    int32_t gridFit = 0;
    float outsideCutoff = 0;
    float insideCutoff = 0;
    float one = 1.0f;
    int32_t filterFlag = 0;
    float fringeStrength = 0;
};

struct GlyphPlacement {
    int32_t x = 0;
    int32_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
};

struct GlyphSnapRecord {
    static constexpr uint32_t kGridFitted = 1;
    static constexpr uint32_t kThirdPixelX = 2;
    static constexpr uint32_t kSubpixelY = 4;
    static constexpr uint32_t kSubpixelGrid = 8;

    uint32_t flags = 0;
    uint32_t zero0 = 0;
    uint32_t zero1 = 0;
    float xOffset = 0;
    float yOffset = 0;
    float xScale = 0;
    float yScale = 0;
    float yScaleAgain = 0;
    float advanceFactors[4] = {0, 0, 0, 0};
};

// What a glyph's placement leaves for its advance to be fitted with: the
// four advance factors, then the fraction of the translation inside the
// image along x and y.
struct GlyphPlacementValues {
    float values[6] = {0, 0, 0, 0, 0, 0};
};

static_assert(sizeof(GlyphSnapRecord) == 12 * 4, "a snap record is the image's twelve extra words");

} // namespace coreplayer
