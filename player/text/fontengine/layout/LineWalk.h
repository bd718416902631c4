#pragma once

#include <cstdint>

namespace fontengine {

class LayoutBuffer;
struct FontObject;

// What a placed line is delivered to, in visual order; any entry may be null.
// Coordinates are layout units; client areas are the elements' 32 bytes.
struct LineSink {
    void (*glyph)(LineSink* sink, FontObject* font, uint32_t glyph, int32_t size, const uint8_t* clientArea,
                  int32_t x, int32_t y, int32_t rotation);
    void (*inlineObject)(LineSink* sink, uint32_t code, const uint8_t* clientArea, int32_t x, int32_t y,
                         int32_t rotation);
    void (*groupBegin)(LineSink* sink, int32_t first, int32_t x, int32_t y, int32_t rotation, int32_t seventh,
                       int32_t eighth);
    void (*groupEnd)(LineSink* sink);
    // 0 at a non-empty line's start and after each cluster, 1 inside a ligature.
    void (*boundaryMark)(LineSink* sink, int32_t flag);
    void (*atom)(LineSink* sink, int32_t left, int32_t middle, int32_t right, int32_t offsetBefore,
                 int32_t offsetAfter, int32_t wordStartBefore, int32_t wordStartAfter, int32_t level);
};

// Elements visibleEnd to end are the line's trailing elements, which take the
// paragraph direction.
void walkLine(LayoutBuffer* buffer, int32_t start, int32_t visibleEnd, int32_t end, LineSink* sink);

} // namespace fontengine
