/*
 * Turns cubic curves into quadratic pieces and computes their bounds. approximateCubic halves the
 * curve until a piece is close enough, and the depth of that first piece then binds all the
 * others, so one CubicApproximation must serve one curve only. cubicBounds works on the cubic
 * itself, from its end points and the extremes on each axis.
 */
#include "player/display/CubicCurve.h"

#include <algorithm>
#include <cmath>

#include "player/geom/SaturatingRound.h"

namespace coreplayer {

namespace {

FloatPoint lerpHalf(const FloatPoint& a, const FloatPoint& b)
{
    return FloatPoint{(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// Roots of the derivative a t^2 + b t + c along one axis, inside (0, 1).
int32_t extremeParameters(float p0, float p1, float p2, float p3, float roots[2])
{
    const float a = 3 * (-p0 + 3 * p1 - 3 * p2 + p3);
    const float b = 6 * (p0 - 2 * p1 + p2);
    const float c = 3 * (p1 - p0);
    float candidates[2];
    int32_t found = 0;
    // Without a squared term the derivative is linear, or constant when b is 0 too and there is no
    // single root to report.
    if (a == 0) {
        if (b != 0)
            candidates[found++] = -c / b;
    } else {
        const float discriminant = b * b - 4 * a * c;
        if (discriminant >= 0) {
            const float s = std::sqrt(discriminant);
            candidates[found++] = (-b + s) / (2 * a);
            candidates[found++] = (-b - s) / (2 * a);
        }
    }
    int32_t inside = 0;
    for (int32_t i = 0; i < found; ++i) {
        // Roots at 0 or 1 are the end points, which cubicBounds has already included.
        if (candidates[i] > 0 && candidates[i] < 1)
            roots[inside++] = candidates[i];
    }
    return inside;
}

void include(FloatRect& r, const FloatPoint& p)
{
    r.xmin = std::min(r.xmin, p.x);
    r.xmax = std::max(r.xmax, p.x);
    r.ymin = std::min(r.ymin, p.y);
    r.ymax = std::max(r.ymax, p.y);
}

FloatPoint measured(const MATRIX& m, const FloatPoint& p)
{
    FloatPoint out;
    MATRIX::transformFloatPoint(m, p, out);
    return out;
}

} // namespace

FloatPoint cubicPoint(const CubicCurve& cubic, float t)
{
    const float u = 1 - t;
    const float w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    return FloatPoint{w0 * cubic.p0.x + w1 * cubic.p1.x + w2 * cubic.p2.x + w3 * cubic.p3.x,
                      w0 * cubic.p0.y + w1 * cubic.p1.y + w2 * cubic.p2.y + w3 * cubic.p3.y};
}

void splitCubic(const CubicCurve& cubic, CubicCurve& first, CubicCurve& second)
{
    const FloatPoint a = lerpHalf(cubic.p0, cubic.p1);
    const FloatPoint b = lerpHalf(cubic.p1, cubic.p2);
    const FloatPoint c = lerpHalf(cubic.p2, cubic.p3);
    const FloatPoint ab = lerpHalf(a, b);
    const FloatPoint bc = lerpHalf(b, c);
    const FloatPoint middle = lerpHalf(ab, bc);
    // Both halves are complete before either output is written, so first or second may be the
    // cubic itself.
    const CubicCurve left{cubic.p0, a, ab, middle};
    const CubicCurve right{middle, bc, c, cubic.p3};
    first = left;
    second = right;
}

void approximateCubic(const CubicCurve& cubic, int32_t depth, float tolerance, CubicApproximation& out)
{
    // The quadratic from p0 to p3 through the cubic's midpoint.
    const FloatPoint middle = cubicPoint(cubic, 0.5f);
    // For (0,0), (0,40), (40,40), (40,0) the midpoint is (20,30), which puts the control point at
    // (20,60).
    const FloatPoint control{2 * middle.x - (cubic.p0.x + cubic.p3.x) / 2, 2 * middle.y - (cubic.p0.y + cubic.p3.y) / 2};
    // These values never pass the error test, so once the depth is fixed only reaching that depth
    // ends the splitting.
    float error = 1;
    float limit = 0;
    if (out.fixedDepth < 0) {
        // The quadratic's first control point raised to a cubic's, against the cubic's.
        MATRIX measure = out.measure;
        MATRIX::toFloat(measure);
        const FloatPoint raised{cubic.p0.x / 3 + 2 * control.x / 3, cubic.p0.y / 3 + 2 * control.y / 3};
        const FloatPoint r = measured(measure, raised);
        const FloatPoint p = measured(measure, cubic.p1);
        error = (r.x - p.x) * (r.x - p.x) + (r.y - p.y) * (r.y - p.y);
        // Both sides are squared: the piece is accepted when the two control points lie less than
        // twice the tolerance apart.
        limit = 4 * tolerance * tolerance;
    }
    if (depth == out.fixedDepth || depth == CubicApproximation::kMaxDepth || error < limit) {
        // The first half is handled before the second, so pieces run from p0 to p3 and each starts
        // at the previous anchor. Depth 5 gives at most 32 pieces, the size of the array.
        out.pieces[static_cast<size_t>(out.count++)] = QuadraticPiece{control, cubic.p3};
        out.fixedDepth = depth;
        return;
    }
    CubicCurve first, second;
    splitCubic(cubic, first, second);
    approximateCubic(first, depth + 1, tolerance, out);
    approximateCubic(second, depth + 1, tolerance, out);
}

void cubicBounds(const CubicCurve& cubic, FloatRect& out)
{
    // Seeded from p0, since a default rectangle would wrongly pull the origin into the bounds.
    out = FloatRect{cubic.p0.x, cubic.p0.x, cubic.p0.y, cubic.p0.y};
    include(out, cubic.p3);
    float roots[2];
    const int32_t xRoots = extremeParameters(cubic.p0.x, cubic.p1.x, cubic.p2.x, cubic.p3.x, roots);
    for (int32_t i = 0; i < xRoots; ++i)
        include(out, cubicPoint(cubic, roots[i]));
    const int32_t yRoots = extremeParameters(cubic.p0.y, cubic.p1.y, cubic.p2.y, cubic.p3.y, roots);
    for (int32_t i = 0; i < yRoots; ++i)
        include(out, cubicPoint(cubic, roots[i]));
}

SRECT roundedRect(const FloatRect& rect)
{
    // Rounding is to nearest, not outwards, so a side can move inwards: an xmax of 10.4 becomes
    // 10.
    const auto round = [](float v) { return saturatingRound(v); };
    return SRECT{round(rect.xmin), round(rect.xmax), round(rect.ymin), round(rect.ymax)};
}

} // namespace coreplayer
