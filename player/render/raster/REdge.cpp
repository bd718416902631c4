/*
 * Gives the scan converter an edge's x on each row, and tests points against the same edges. Setup
 * chooses a stepping type from line or curve and fixed or float; stepping then reads the number
 * unions by that type, so the two must agree. Lines move by a slope per row, while curves spend a
 * limited number of forward-difference steps until they reach the row. Hit testing uses none of
 * this state: it solves each edge's crossing directly and counts in marks kept on the fills.
 */
#include "player/render/raster/REdge.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "player/render/raster/RColor.h"
#include "player/render/raster/RasterTables.h"

namespace coreplayer {

namespace {

// Other factors, 1 among them, give 0, which divideRectByFactor takes as nothing to do.
int32_t shiftFor(int32_t factor)
{
    switch (factor) {
    case 2:
        return 1;
    case 4:
        return 2;
    case 8:
        return 3;
    case 16:
        return 4;
    default:
        return 0;
    }
}

// Halves away from zero on both signs, saturated to 32 bits.
int32_t roundedOffset(int64_t a, int64_t span)
{
    // Doubling keeps one extra bit to round by: a = 1 with span = 131072 is exactly half a unit
    // and gives 1, and a = -1 gives -1. The span must not be zero.
    const int64_t doubled = a * 131072 / span;
    const int64_t halved = doubled >= 0 ? (doubled + 1) / 2 : -((-doubled + 1) / 2);
    return int32_t(std::clamp<int64_t>(halved, INT32_MIN, INT32_MAX));
}

} // namespace

// Row y may lie below y1, as for an edge that starts above the clip: a line jumps there, a curve
// steps there. The list links and edgeClass are left to the caller.
void RActiveEdge::setup(const REdge& edge, int32_t y, bool exact, bool floatEdges)
{
    yEnd = edge.y2;
    fill0 = edge.fill0;
    fill1 = edge.fill1;
    direction = edge.direction;
    rule = edge.rule;
    if (edge.isLine)
        setupLine(edge, y, floatEdges);
    else
        setupCurve(edge, y, exact, floatEdges);
}

void RActiveEdge::setupLine(const REdge& edge, int32_t y, bool floatEdges)
{
    const int32_t height = edge.y2 - edge.y1;
    if (floatEdges) {
        float slope = float(edge.x2 - edge.x1);
        if (height != 0)
            slope /= float(height);
        dx.f = slope;
        xAcc.f = float(edge.x1);
        yAcc.f = float(edge.y1);
        x = int32_t(std::lrintf(float(edge.x1) + float(y - edge.y1) * slope));
        type = slope == 0 ? kConstant : kLineFloat;
        return;
    }
    // From x 10 to 20 over 4 rows the slope is 163840, or 2.5; one row down xAcc holds 12.5 and x
    // rounds to 13. A slope too small for 16 fraction bits becomes 0 and the edge counts as
    // constant.
    const int64_t slope = height != 0 ? (int64_t(edge.x2 - edge.x1) << 16) / height : 0;
    dx.i = slope;
    xAcc.i = int64_t(edge.x1) * 65536 + int64_t(y - edge.y1) * slope;
    x = int32_t((xAcc.i + 0x8000) >> 16);
    type = slope == 0 ? kConstant : kLineFixed;
}

// A curve taller than the tables reach steps at most 512 times: coarser
// steps towards the same end, rather than reading past the tables. The
// first difference carries half the second (q is even so that half is
// exact): without it the k-th step lands k/n^2 of the curve's bend short,
// and the last one a whole 1/n of it, half a sub-line on a circle's arc.
void RActiveEdge::setupCurve(const REdge& edge, int32_t y, bool exact, bool floatEdges)
{
    const RasterTables& tables = rasterTables();
    const int32_t n = std::clamp(2 * (edge.y2 - edge.y1), 1, kMaxCurveSteps);
    const int32_t ax = edge.x1 + edge.x2 - 2 * edge.cx;
    const int32_t ay = edge.y1 + edge.y2 - 2 * edge.cy;
    stepsLeft = n;
    x = edge.x1;
    if (floatEdges) {
        const float r = tables.reciprocalFloat[n];
        dx.f = 2 * r * float(edge.cx - edge.x1);
        dy.f = 2 * r * float(edge.cy - edge.y1);
        ddx.f = 2 * r * r * float(ax);
        ddy.f = 2 * r * r * float(ay);
        dx.f += ddx.f / 2;
        dy.f += ddy.f / 2;
        xAcc.f = float(edge.x1);
        yAcc.f = float(edge.y1);
        type = exact ? kCurveFloatExact : kCurveFloat;
    } else {
        const int64_t r = tables.reciprocal24[n];
        dx.i = 2 * r * (edge.cx - edge.x1);
        dy.i = 2 * r * (edge.cy - edge.y1);
        // r is 1/n with 24 fraction bits, so shifting its square by 23 gives 2/n^2 in the same
        // format. Adding 2^23 and clearing the low bit rounds to the nearest even value: for n =
        // 4, r is 4194304 and q is 2097152.
        const int64_t q = ((r * r + 0x800000) >> 23) & ~int64_t(1);
        ddx.i = q * ax;
        ddy.i = q * ay;
        dx.i += ddx.i / 2;
        dy.i += ddy.i / 2;
        xAcc.i = int64_t(edge.x1) << 16;
        yAcc.i = int64_t(edge.y1) << 16;
        type = exact ? kCurveFixedExact : kCurveFixed;
    }
    if (edge.y1 < y)
        advanceCurve(y);
}

void RActiveEdge::advanceCurve(int32_t target)
{
    switch (type) {
    case kCurveFixed:
    case kCurveFixedExact: {
        const int64_t x0 = xAcc.i;
        const int64_t y0 = yAcc.i;
        const int64_t limit = int64_t(target) << 16;
        while (stepsLeft > 0 && yAcc.i < limit) {
            // The position moves before the difference grows, since dx belongs to the step being
            // taken. The shift brings 24 fraction bits down to 16.
            xAcc.i += dx.i >> 8;
            yAcc.i += dy.i >> 8;
            dx.i += ddx.i;
            dy.i += ddy.i;
            --stepsLeft;
        }
        // If y did not move in this call, the chord has no height to divide by, and x stays at the
        // last step.
        if (type == kCurveFixedExact && yAcc.i != y0) {
            // Goes back along the chord from the overshoot. A step from (10, 4) to (14, 6) with
            // target 5 gives a = -4 and an offset of -2, so x is 12.
            const int64_t a = ((limit - yAcc.i) * (xAcc.i - x0) + 0x8000) >> 16;
            x = int32_t((xAcc.i + roundedOffset(a, yAcc.i - y0) + 0x8000) >> 16);
        } else {
            x = int32_t((xAcc.i + 0x8000) >> 16);
        }
        break;
    }
    default: {
        const float x0 = xAcc.f;
        const float y0 = yAcc.f;
        while (stepsLeft > 0 && yAcc.f < float(target)) {
            xAcc.f += dx.f;
            yAcc.f += dy.f;
            dx.f += ddx.f;
            dy.f += ddy.f;
            --stepsLeft;
        }
        if (type == kCurveFloatExact && yAcc.f != y0)
            x = int32_t(std::lrintf(xAcc.f + (xAcc.f - x0) * (float(target) - yAcc.f) / (yAcc.f - y0)));
        else
            x = int32_t(std::lrintf(xAcc.f));
        break;
    }
    }
}

bool RActiveEdge::step(int32_t y)
{
    const int32_t before = x;
    const int32_t target = y + 1;
    switch (type) {
    case kConstant:
        return false;
    case kLineFixed:
        // y is not read here, so a skipped row would leave the line one slope behind.
        xAcc.i += dx.i;
        x = int32_t((xAcc.i + 0x8000) >> 16);
        return x != before;
    case kLineFloat:
        // Measured from the start point, which never moves, so rounding does not build up over the
        // rows.
        x = int32_t(std::lrintf(xAcc.f + dx.f * (float(target) - yAcc.f)));
        return x != before;
    default:
        advanceCurve(target);
        // Curves answer true even if x stayed put; at worst the caller sorts a list already in
        // order.
        return true;
    }
}

uint8_t edgeClassOf(const REdge& edge, int32_t mask, const SRECT& clip)
{
    // The clip cuts off a start above it, so that start's place within a pixel does not matter.
    const bool y1Inside = edge.y1 >= clip.ymin && edge.y1 < clip.ymax;
    if (!edge.isLine || edge.x1 != edge.x2 || (edge.x1 & mask) || (y1Inside && (edge.y1 & mask))
        || (edge.y2 > clip.ymax && (edge.y2 & mask)))
        return 2;
    return edge.fill0 && edge.fill0->kind() == RColor::kClip ? 0 : 1;
}

void scaleRectByFactor(SRECT& rect, int32_t factor)
{
    if (rect.isEmpty())
        return;
    rect.xmin *= factor;
    rect.xmax *= factor;
    rect.ymin *= factor;
    rect.ymax *= factor;
}

void divideRectByFactor(SRECT& rect, int32_t factor)
{
    const int32_t shift = shiftFor(factor);
    if (rect.isEmpty() || shift == 0)
        return;
    // Both ends round down: at factor 4, -3 to 11 becomes -1 to 2.
    rect.xmin >>= shift;
    rect.xmax >>= shift;
    rect.ymin >>= shift;
    rect.ymax >>= shift;
}

} // namespace coreplayer

namespace coreplayer {

bool edgeCrossesRayLeftOf(const REdge& edge, int32_t x, int32_t y)
{
    if (edge.isLine) {
        // The crossing x1 + (y - y1)(x2 - x1) / (y2 - y1) <= x, without
        // division: y2 > y1.
        const int64_t height = int64_t(edge.y2) - edge.y1;
        // For a line from (0, 0) to (10, 4) at y = 2, x = 5 gives -20 + 20 = 0, a crossing; x = 4
        // gives 4, none.
        const int64_t across = (int64_t(edge.x1) - x) * height + (int64_t(y) - edge.y1) * (int64_t(edge.x2) - edge.x1);
        return across <= 0;
    }
    // The parameter where the y-monotone quadratic reaches the row.
    const double a = double(edge.y1) - 2.0 * edge.cy + edge.y2;
    const double b = 2.0 * (double(edge.cy) - edge.y1);
    const double c = double(edge.y1) - y;
    double t;
    if (std::fabs(a) < 1e-9) {
        t = b != 0 ? -c / b : 0;
    } else {
        const double root = std::sqrt(std::max(b * b - 4 * a * c, 0.0));
        // Of the two roots, the one the monotone piece reaches in [0, 1].
        const double q = -0.5 * (b + (b >= 0 ? root : -root));
        const double t1 = q / a;
        // q is 0 only when both roots are 0. With y1 = cy = 0, y2 = 4 and y = 1, q is -2, t1 is
        // -0.5 and t2 is 0.5, so t2 is taken.
        const double t2 = q != 0 ? c / q : t1;
        t = t1 >= -1e-9 && t1 <= 1 + 1e-9 ? t1 : t2;
    }
    t = std::clamp(t, 0.0, 1.0);
    const double u = 1 - t;
    const double crossing = u * u * edge.x1 + 2 * u * t * edge.cx + t * t * edge.x2;
    return crossing <= double(x);
}

// Marks must be zero on entry, since crossings add to whatever they hold.
bool REdge::hitTest(const REdge* edges, RColor* fills, SPOINT point)
{
    bool crossed = false;
    for (const REdge* edge = edges; edge; edge = edge->next) {
        // Leaving out y2 makes a point level with a shared vertex count one of two edges that
        // continue each other, not both.
        if (point.y < edge->y1 || point.y >= edge->y2 || !edge->fill0)
            continue;
        if (!edgeCrossesRayLeftOf(*edge, point.x, point.y))
            continue;
        crossed = true;
        RColor& fill0 = *edge->fill0;
        switch (edge->rule) {
        case kNonZero:
            // A direction of 255 acts as -1 in eight bits: 1 + 255 wraps to 0.
            fill0.setInsideMark(uint8_t(fill0.insideMark() + edge->direction));
            break;
        case kEvenOdd:
            fill0.setInsideMark(fill0.insideMark() ^ 1);
            break;
        default:
            // Crossing such an edge leaves one fill and enters the other; the same fill on both
            // sides toggles twice and is unchanged.
            fill0.setInsideMark(fill0.insideMark() ^ 1);
            if (edge->fill1)
                edge->fill1->setInsideMark(edge->fill1->insideMark() ^ 1);
            break;
        }
    }
    if (!crossed || !fills)
        return false;
    bool inside = false;
    for (RColor* fill = fills; fill; fill = fill->nextInList()) {
        // No early exit once inside is true: the loop must reach every fill to reset its mark.
        inside |= fill->insideMark() != 0;
        fill->setInsideMark(0);
    }
    return inside;
}

} // namespace coreplayer
