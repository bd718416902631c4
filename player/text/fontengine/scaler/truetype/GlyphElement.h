#pragma once

#include <cstdint>

namespace fontengine {

struct PointZone;

enum ElementState : int32_t { kElementSimple = 0, kElementComponents = 1, kElementFinished = 2, kElementLoad = 3 };

// One glyph or component being loaded; the pool of these lives in the work
// area. Coordinates of an element outside unit-transform space are 26.6
// font units until its parent takes them.
struct GlyphElement {
    GlyphElement* parent;
    GlyphElement* firstPendingChild;
    GlyphElement* nextSibling; // the last child's is its parent
    const uint8_t* dataStart;  // the glyph's fragment, held while loading
    const uint8_t* dataCursor;
    const uint8_t* dataEnd;
    int32_t processingState;
    uint32_t componentFlags;
    uint32_t glyphIndex;
    int16_t advanceWidth, advanceHeight, leftSideBearing, topSideBearing;
    int16_t xMin, yMin, xMax, yMax;
    int32_t argument1, argument2;
    int32_t matrix[4];            // own: x' = m0·x + m2·y, y' = m1·x + m3·y
    int32_t accumulatedMatrix[4]; // own times every ancestor's
    int32_t unitTransform;
    int32_t depth;
    int32_t dropoutMode;
    int32_t hasSavedMetrics;
    int32_t savedPhantom[4]; // x, y of phantom points 1 and 2 of a use-my-metrics child
    const uint8_t* instructions;
    int32_t instructionLength;
    int32_t pointCount;   // outline points, without the phantoms
    int32_t contourCount;
    int32_t componentCount;
    int32_t empty;
    int32_t scanControlChanged;
    PointZone* zone;
};

} // namespace fontengine
