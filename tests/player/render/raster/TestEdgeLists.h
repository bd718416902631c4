#pragma once

// Edge lists for the scan converter's tests, until shapes build their own:
// contours of lines and quadratics in sub-pixels, split into pieces that are
// monotonic in y and no taller than 256 sub-lines, rounded to whole
// sub-pixels, as the converter expects them.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "player/render/raster/REdge.h"

namespace coreplayer {

struct TestSegment {
    double x0, y0, cx, cy, x1, y1;
    bool line;
};

// One piece as drawn, in whole sub-pixels.
struct TestPiece {
    int32_t x0, y0, cx, cy, x1, y1;
    bool line;
};

inline constexpr double kTestMaxPieceHeight = 256;

inline TestSegment testLine(double x0, double y0, double x1, double y1)
{
    return {x0, y0, 0, 0, x1, y1, true};
}

inline TestSegment testCurve(double x0, double y0, double cx, double cy, double x1, double y1)
{
    return {x0, y0, cx, cy, x1, y1, false};
}

inline void testSplitCurveAt(const TestSegment& s, double t, TestSegment& first, TestSegment& second)
{
    const double ax = s.x0 + (s.cx - s.x0) * t, ay = s.y0 + (s.cy - s.y0) * t;
    const double bx = s.cx + (s.x1 - s.cx) * t, by = s.cy + (s.y1 - s.cy) * t;
    const double mx = ax + (bx - ax) * t, my = ay + (by - ay) * t;
    first = {s.x0, s.y0, ax, ay, mx, my, false};
    second = {mx, my, bx, by, s.x1, s.y1, false};
}

inline void testAddMonotone(const TestSegment& s, double scale, std::vector<TestPiece>& out)
{
    if (!s.line && std::fabs(s.y1 - s.y0) * scale > kTestMaxPieceHeight) {
        TestSegment first, second;
        testSplitCurveAt(s, 0.5, first, second);
        testAddMonotone(first, scale, out);
        testAddMonotone(second, scale, out);
        return;
    }
    TestPiece piece{int32_t(std::lrint(s.x0 * scale)), int32_t(std::lrint(s.y0 * scale)),
                    int32_t(std::lrint(s.cx * scale)), int32_t(std::lrint(s.cy * scale)),
                    int32_t(std::lrint(s.x1 * scale)), int32_t(std::lrint(s.y1 * scale)), s.line};
    // Rounding must not carry the control point out of the piece's rows.
    piece.cy = std::clamp(piece.cy, std::min(piece.y0, piece.y1), std::max(piece.y0, piece.y1));
    out.push_back(piece);
}

// The pieces of a path scaled by the given factor (pixels to sub-pixels).
inline std::vector<TestPiece> testMonotonePieces(const std::vector<TestSegment>& path, double scale)
{
    std::vector<TestPiece> out;
    for (const TestSegment& s : path) {
        const double denominator = s.y0 - 2 * s.cy + s.y1;
        const double t = s.line || denominator == 0 ? -1 : (s.y0 - s.cy) / denominator;
        if (t > 0 && t < 1) {
            TestSegment first, second;
            testSplitCurveAt(s, t, first, second);
            // The extremum's row exactly, on both sides.
            first.cy = second.cy = first.y1;
            testAddMonotone(first, scale, out);
            testAddMonotone(second, scale, out);
        } else {
            testAddMonotone(s, scale, out);
        }
    }
    return out;
}

// Edges of one fill under one rule, pointing to each other in order.
inline std::vector<REdge> testEdgesFromPieces(const std::vector<TestPiece>& pieces, RColor* fill, uint8_t rule)
{
    std::vector<REdge> edges;
    for (const TestPiece& p : pieces) {
        if (p.y0 == p.y1)
            continue;
        REdge edge;
        const bool down = p.y0 < p.y1;
        edge.direction = down ? 1 : 255;
        edge.x1 = down ? p.x0 : p.x1;
        edge.y1 = down ? p.y0 : p.y1;
        edge.x2 = down ? p.x1 : p.x0;
        edge.y2 = down ? p.y1 : p.y0;
        edge.cx = p.cx;
        edge.cy = p.cy;
        edge.isLine = p.line;
        edge.fill0 = fill;
        edge.rule = rule;
        edges.push_back(edge);
    }
    for (size_t i = 0; i + 1 < edges.size(); ++i)
        edges[i].next = &edges[i + 1];
    return edges;
}

// A circle of eight quadratic arcs, clockwise on screen or the other way.
inline std::vector<TestSegment> testCircle(double centreX, double centreY, double radius, bool clockwise = true)
{
    std::vector<TestSegment> out;
    const double step = M_PI / 4;
    const double control = radius / std::cos(step / 2);
    for (int i = 0; i < 8; ++i) {
        const double a0 = step * i, a1 = step * (i + 1), am = (a0 + a1) / 2;
        out.push_back(testCurve(centreX + radius * std::cos(a0), centreY + radius * std::sin(a0),
                                centreX + control * std::cos(am), centreY + control * std::sin(am),
                                centreX + radius * std::cos(a1), centreY + radius * std::sin(a1)));
    }
    if (!clockwise) {
        std::reverse(out.begin(), out.end());
        for (TestSegment& s : out) {
            std::swap(s.x0, s.x1);
            std::swap(s.y0, s.y1);
        }
    }
    return out;
}

} // namespace coreplayer
