#pragma once

// An outline moved into the unit square, the form one cached outline serves
// every size, position and angle from.

#include <cstdint>
#include <vector>

#include "player/text/glyph/GlyphOutline.h"

namespace coreplayer {

struct GlyphfieldOutline {
    static constexpr uint32_t kTag = 0x494D5031;
    static constexpr uint32_t kHeaderSize = 80;
    static constexpr uint32_t kPointSize = 20;

    uint32_t tag = kTag;
    uint32_t totalSize = kHeaderSize;
    uint32_t headerSize = kHeaderSize;
    uint32_t pointCount = 0;
    int32_t glyphCode = 0;
    // Normalised units per outline unit.
    float scale = 0;
    float emSize = 0;
    int32_t kind = GlyphOutline::kFilled;
    float strokeWidth = 0;
    float xOffset = 0;
    float yOffset = 0;
    float xmin = 0;
    float ymin = 0;
    float xmax = 0;
    float ymax = 0;
    std::vector<GlyphPoint> points;
};

} // namespace coreplayer
