#pragma once

#include <cstdint>

namespace fontengine {

struct FixedPoint16 {
    int32_t x = 0;
    int32_t y = 0;
};

// One element of a glyph's path in 16.16 device coordinates. pt0 is the
// start as the producer knows it.
struct PathElement {
    enum Type : int32_t { kMove = 1, kLine = 2, kQuadratic = 3, kCubic = 4 };

    FixedPoint16 pt0, pt1, pt2, pt3;
    int32_t type = kMove;
};

struct OutlineSink;

// What receives a glyph's path: the outline collector or the scan converter.
// A handler answers 0 on failure.
struct OutlineSinkHandlers {
    int32_t (*moveTo)(OutlineSink* sink, const PathElement& element);
    int32_t (*lineTo)(OutlineSink* sink, const PathElement& element);
    int32_t (*quadTo)(OutlineSink* sink, const PathElement& element);
    int32_t (*cubicTo)(OutlineSink* sink, const PathElement& element);
};

struct FixedBox {
    int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// Every sink starts with its handlers, its bounding box and the winding
// momentum that the engines keep.
struct OutlineSink {
    const OutlineSinkHandlers* handlers = nullptr;
    FixedBox box;
    int64_t momentum = 0;
};

} // namespace fontengine
