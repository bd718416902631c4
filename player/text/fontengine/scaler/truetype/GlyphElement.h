#pragma once

#include <cstdint>

namespace fontengine {

struct PointZone;

// One glyph or component being loaded; the pool of these lives in the work
// area.
struct GlyphElement {
    GlyphElement* parent;
    GlyphElement* firstPendingChild;
    GlyphElement* nextSibling;
    const uint8_t* dataStart;
    const uint8_t* dataCursor;
    const uint8_t* dataEnd;
    int32_t processingState;
    uint32_t componentFlags;
    uint32_t glyphIndex;
    int16_t advanceWidth, advanceHeight, leftSideBearing, topSideBearing;
    int16_t xMin, yMin, xMax, yMax;
    int32_t argument1, argument2;
    int32_t matrix[4];
    int32_t accumulatedMatrix[4];
    int32_t accumulatedScale;
    int32_t unitTransform;
    int32_t depth;
    int32_t dropoutMode;
    int32_t savedPhantom[4];
    const uint8_t* instructions;
    int32_t instructionLength;
    PointZone* zone;
};

} // namespace fontengine
