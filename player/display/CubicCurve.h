#pragma once

// Cubic Bezier curves of script drawings. Neither renderer draws cubics: each
// becomes 2^d equal quadratic pieces, d chosen once per curve from how far
// the first piece strays, and at most 5.

#include <array>
#include <cstdint>

#include "player/geom/Matrix.h"
#include "player/geom/SRect.h"

namespace coreplayer {

struct CubicCurve {
    FloatPoint p0, p1, p2, p3;
};

struct FloatRect {
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

struct QuadraticPiece {
    FloatPoint control;
    FloatPoint anchor;
};

struct CubicApproximation {
    static constexpr int32_t kMaxDepth = 5;

    // The space the tolerance is measured in.
    MATRIX measure;
    // The depth of the first accepted piece, which every later piece takes;
    // -1 until then.
    int32_t fixedDepth = -1;
    int32_t count = 0;
    std::array<QuadraticPiece, 1 << kMaxDepth> pieces{};
};

// Appends the pieces of the cubic, split depth levels deep so far, to out;
// callers start at depth 0 with a fresh out.
void approximateCubic(const CubicCurve& cubic, int32_t depth, float tolerance, CubicApproximation& out);
// The two halves at t = 0.5.
void splitCubic(const CubicCurve& cubic, CubicCurve& first, CubicCurve& second);
FloatPoint cubicPoint(const CubicCurve& cubic, float t);
// Exact: the end points and the extremes where the derivative vanishes.
void cubicBounds(const CubicCurve& cubic, FloatRect& out);
// Each edge rounded to the nearest twip.
SRECT roundedRect(const FloatRect& rect);

} // namespace coreplayer
