#pragma once

#include <cstdint>

#include "player/text/fontengine/font/FontEngineClientCallbacks.h"
#include "player/text/fontengine/scaler/GlyphOutline.h"
#include "player/text/fontengine/scaler/GrowArray.h"
#include "player/text/fontengine/scaler/OutlineSink.h"

namespace fontengine {

// Writes a glyph's path elements as path words into the caller's outline,
// converting curves as the curve mode asks. Words that do not fit go to an
// overflow array; finishing grows the caller's buffer once, to the exact size.
struct OutlineCollector : OutlineSink {
    enum CurveMode : int32_t { kQuadratic = 1, kCubic = 2, kLines = 3 };

    FontEngineClientCallbacks* client = nullptr;
    int32_t* error = nullptr;
    int32_t* bufferStart = nullptr;
    uint64_t bufferCapacity = 0;
    int32_t* cursor = nullptr;
    int32_t* bufferEnd = nullptr;
    int32_t overflowing = 0;
    GrowArray<int32_t> overflow;
    GlyphOutline* outline = nullptr;
};

void initOutlineCollector(OutlineCollector* collector, FontEngineClientCallbacks* client, int32_t* error);
void resetOutlineCollector(OutlineCollector* collector, GlyphOutline* outline, int32_t curveMode);
// Folds the overflow words into the caller's buffer (grown through the
// output callbacks) and sets the word count.
void finishOutline(OutlineCollector* collector, FontEngineClientCallbacks* output, GlyphOutline* outline);
void freeOutlineCollector(OutlineCollector* collector);

} // namespace fontengine
