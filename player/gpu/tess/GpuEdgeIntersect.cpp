/*
 * Finds where two oriented, monotone edges cross. intersect orders the pair, rejects edges whose
 * boxes are apart and picks a method: two lines are solved directly in floats, while a curve is
 * replaced by the eight chords of a GpuEdgeStepper and tested chord by chord. A chord hit gives
 * only a parameter; the point itself comes from evaluating the curve there. The caller's array
 * must have room for kMaxIntersections points.
 */
#include "player/gpu/tess/GpuEdge.h"

#include <algorithm>
#include <functional>

#include "player/gpu/tess/GpuEdgeStepper.h"

namespace coreplayer {

namespace {

struct FixedPoint {
    int64_t x;
    int64_t y;
};

// Coordinates reach 40 bits in 24.8; their products need more than 64.
__int128 orientation(FixedPoint a, FixedPoint b, FixedPoint c)
{
    return __int128(b.x - a.x) * (c.y - a.y) - __int128(b.y - a.y) * (c.x - a.x);
}

bool oppositeSides(__int128 a, __int128 b)
{
    // Zero counts with the positive side, so a curve passing through the line exactly at a chord's
    // end is reported once: sides -5, 0, 5 differ for the first chord only.
    return (a < 0) != (b < 0);
}

int32_t fraction16(__int128 start, __int128 end)
{
    // Callers pass values on opposite sides, so start and end differ and the divisor is not zero.
    // Sides -3 and 1 give 0.75, or 49152.
    return int32_t(double(start) / double(start - end) * 65536.0 + 0.5);
}

// The crossing of p and q; the fractions along each, 16.16.
bool segmentsCross(FixedPoint p0, FixedPoint p1, FixedPoint q0, FixedPoint q1, int32_t& fp, int32_t& fq)
{
    __int128 op0 = orientation(q0, q1, p0), op1 = orientation(q0, q1, p1);
    __int128 oq0 = orientation(p0, p1, q0), oq1 = orientation(p0, p1, q1);
    if (!oppositeSides(op0, op1) || !oppositeSides(oq0, oq1))
        return false;
    __int128 denominator = __int128(p1.x - p0.x) * (q1.y - q0.y) - __int128(p1.y - p0.y) * (q1.x - q0.x);
    if (denominator == 0)
        return false;
    fp = fraction16(op0, op1);
    fq = fraction16(oq0, oq1);
    return true;
}

float crossF(float ax, float ay, float bx, float by)
{
    return ax * by - ay * bx;
}

int straightCrossing(const GpuEdge& a, const GpuEdge& b, GpuPointF* points)
{
    float ax = float(a.x0), ay = float(a.y0), adx = float(a.x1) - ax, ady = float(a.y1) - ay;
    float bx = float(b.x0), by = float(b.y0), bdx = float(b.x1) - bx, bdy = float(b.y1) - by;
    if ((adx == 0 && ady == 0) || (bdx == 0 && bdy == 0))
        return 0;
    float a0 = crossF(bdx, bdy, ax - bx, ay - by), a1 = crossF(bdx, bdy, float(a.x1) - bx, float(a.y1) - by);
    float b0 = crossF(adx, ady, bx - ax, by - ay), b1 = crossF(adx, ady, float(b.x1) - ax, float(b.y1) - ay);
    if ((a0 < 0) == (a1 < 0) || (b0 < 0) == (b1 < 0))
        return 0;
    float denominator = crossF(adx, ady, bdx, bdy);
    if (denominator == 0)
        return 0;
    // For (0, 0)-(10, 10) and (0, 10)-(10, 0) this is -100 / -200 = 0.5, the point (5, 5).
    float s = crossF(bx - ax, by - ay, bdx, bdy) / denominator;
    points[0] = {ax + adx * s, ay + ady * s};
    return 1;
}

float stepParameter(int index, int32_t fraction)
{
    // The divisor is 8 steps of 65536: halfway along step 3 is 229376 / 524288 = 0.4375.
    return float(int64_t(index) * 65536 + fraction) / 524288.0f;
}

FixedPoint current(const GpuEdgeStepper& s)
{
    return {s.x(), s.y()};
}

FixedPoint next(const GpuEdgeStepper& s)
{
    return {s.nextX(), s.nextY()};
}

int lineAndCurveCrossings(const GpuEdge& line, const GpuEdge& curve, int64_t start, int64_t end, GpuPointF* points)
{
    FixedPoint q0{int64_t(line.x0) * 256, int64_t(line.y0) * 256};
    FixedPoint q1{int64_t(line.x1) * 256, int64_t(line.y1) * 256};
    GpuEdgeStepper stepper(curve);
    while (!stepper.finished() && stepper.nextX() < start)
        stepper.advance();
    int count = 0;
    while (!stepper.finished() && stepper.x() <= end && count < GpuEdge::kMaxIntersections) {
        int32_t fp, fq;
        if (segmentsCross(current(stepper), next(stepper), q0, q1, fp, fq))
            points[count++] = curve.pointAt(stepParameter(stepper.index(), fp));
        stepper.advance();
    }
    return count;
}

int curveCrossings(const GpuEdge& a, const GpuEdge& b, int64_t start, int64_t end, GpuPointF* points)
{
    if (a == b)
        return 0;
    GpuEdgeStepper sa(a), sb(b);
    while (!sa.finished() && sa.nextX() < start)
        sa.advance();
    while (!sb.finished() && sb.nextX() < start)
        sb.advance();
    int count = 0;
    while (!sa.finished() && !sb.finished() && count < GpuEdge::kMaxIntersections) {
        if (sa.nextX() > end && sb.nextX() > end)
            break;
        int32_t fa, fb;
        if (segmentsCross(current(sa), next(sa), current(sb), next(sb), fa, fb))
            points[count++] = a.pointAt(stepParameter(sa.index(), fa));
        // The chord that ends first moves on, so overlapping chords meet in x order without trying
        // all 64 pairs; this relies on both edges being x-monotone.
        if (sb.nextX() < sa.nextX())
            sb.advance();
        else
            sa.advance();
    }
    return count;
}

} // namespace

int GpuEdge::intersect(const GpuEdge& first, const GpuEdge& second, GpuPointF* points)
{
    // Points are evaluated on one edge of the pair, so which edge becomes a must not depend on
    // argument order; for edges of one array, address order is index order.
    bool inOrder = std::less<const GpuEdge*>()(&first, &second);
    const GpuEdge& a = inOrder ? first : second;
    const GpuEdge& b = inOrder ? second : first;
    // Orientation settles x only, so the y range needs min and max; on a monotone edge the control
    // lies within it.
    if (std::max(a.y0, a.y1) < std::min(b.y0, b.y1) || std::max(b.y0, b.y1) < std::min(a.y0, a.y1))
        return 0;
    int64_t start = int64_t(std::max(a.x0, b.x0)) * 256;
    int64_t end = int64_t(std::min(a.x1, b.x1)) * 256;
    if (start > end)
        return 0;
    if (a.straight() && b.straight())
        return straightCrossing(a, b, points);
    if (a.straight())
        return lineAndCurveCrossings(a, b, start, end, points);
    if (b.straight())
        return lineAndCurveCrossings(b, a, start, end, points);
    return curveCrossings(a, b, start, end, points);
}

} // namespace coreplayer
