#pragma once

// Edges of shapes in sub-pixel units, and the state of an edge while the
// scan converter crosses it: its x at the current scan line and how it steps
// to the next, in 16.16 fixed point or in floats, lines directly and
// quadratic curves by forward differences.

#include <cstdint>

#include "player/geom/SPoint.h"
#include "player/geom/SRect.h"

namespace coreplayer {

class RColor;

struct REdge {
    enum Rule : uint8_t {
        // Crossing toggles both fills.
        kTwoFill = 0,
        kEvenOdd = 1,
        // Crossing adds the direction to fill0's winding count.
        kNonZero = 2,
    };

    REdge* next = nullptr;
    REdge* bucketNext = nullptr;
    RColor* fill0 = nullptr;
    RColor* fill1 = nullptr;
    // y1 < y2: curves are monotonic in y.
    int32_t x1 = 0, y1 = 0, cx = 0, cy = 0, x2 = 0, y2 = 0;
    bool isLine = true;
    uint8_t rule = kEvenOdd;
    // +1 or -1 (stored as 1 or 255) for the non-zero rule.
    uint8_t direction = 1;
    // Stamped by the builder for the drawing code (which variant of a
    // scale-9 drawing the edge belongs to); the scan converter ignores it.
    uint16_t tag = 0;

    // Whether the point lies inside any fill of the list, counting the
    // crossings of the edges through its row at or left of it under each
    // edge's rule. The marks of the listed fills are left at zero.
    static bool hitTest(const REdge* edges, RColor* fills, SPOINT point);
};

// Whether the edge, on a row y1 <= y < y2, crosses that row at or left of x.
bool edgeCrossesRayLeftOf(const REdge& edge, int32_t x, int32_t y);

struct RActiveEdge {
    enum Type : uint8_t {
        kConstant = 0,
        kLineFixed = 1,
        kCurveFixed = 2,
        kCurveFixedExact = 3,
        kLineFloat = 4,
        kCurveFloat = 5,
        kCurveFloatExact = 6,
    };
    // Curves step at most this many times: the reciprocal tables end there.
    static constexpr int32_t kMaxCurveSteps = 512;

    RActiveEdge* next = nullptr;
    RActiveEdge* prev = nullptr;
    // The edge's x at the current scan line, sub-pixels.
    int32_t x = 0;
    // Active for scan lines y1 <= y < yEnd.
    int32_t yEnd = 0;
    // Integers in the fixed types, floats in the float types. The fixed
    // state is 64-bit: a flat curve or a long line of a large shape would
    // overflow 32-bit 16.16 and 8.24 values.
    union Number {
        int64_t i;
        float f;
    };
    Number xAcc{}, yAcc{}, dx{}, dy{}, ddx{}, ddy{};
    int32_t stepsLeft = 0;
    RColor* fill0 = nullptr;
    RColor* fill1 = nullptr;
    uint8_t direction = 1;
    uint8_t edgeClass = 0;
    uint8_t rule = REdge::kEvenOdd;
    uint8_t type = kConstant;

    // Positions the edge at scan line y; exact curves (factor 1) land on
    // the scan line instead of the step past it.
    void setup(const REdge& edge, int32_t y, bool exact, bool floatEdges);
    // Moves from scan line y to y + 1; answers whether x changed order-wise.
    bool step(int32_t y);

private:
    void setupLine(const REdge& edge, int32_t y, bool floatEdges);
    void setupCurve(const REdge& edge, int32_t y, bool exact, bool floatEdges);
    void advanceCurve(int32_t target);
};

// 2 for curves and edges off the pixel grid, else 0 for clip fills and 1
// for others: the scan converter's shortcuts for aligned edges.
uint8_t edgeClassOf(const REdge& edge, int32_t mask, const SRECT& clip);

// Pixel and sub-pixel rectangles: every edge multiplied, or shifted right by
// log2 of a factor of 2, 4, 8 or 16; empty rectangles stay empty.
void scaleRectByFactor(SRECT& rect, int32_t factor);
void divideRectByFactor(SRECT& rect, int32_t factor);

} // namespace coreplayer
