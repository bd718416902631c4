/*
 * Builds, measures, splits and tests quadratic curves on integer coordinates. Splitting rests on
 * repeated midpoints or interpolations, and the crossing count splits a curve until its pieces can
 * be judged by their anchors alone. Differences and sums are formed in 64 bits and cut back to 32.
 */
#include "player/geom/Curve.h"

#include <algorithm>
#include <cmath>

#include "player/geom/FixedPoint.h"

namespace coreplayer {

namespace {

// Coordinates wrap as 32-bit words do rather than overflow: edges of
// absurdly large shapes come out wrong, never undefined.
int32_t wrap(int64_t v)
{
    return static_cast<int32_t>(static_cast<uint64_t>(v));
}

// The shift rounds down, also below zero: -3 and 0 give -2.
int32_t half(int32_t a, int32_t b)
{
    return wrap((int64_t{a} + b) >> 1);
}

SPOINT midpoint(const SPOINT& a, const SPOINT& b)
{
    return SPOINT{half(a.x, b.x), half(a.y, b.y)};
}

SPOINT minus(const SPOINT& a, const SPOINT& b)
{
    return SPOINT{wrap(int64_t{a.x} - b.x), wrap(int64_t{a.y} - b.y)};
}

int32_t lerp(int32_t from, int32_t to, int32_t t)
{
    return wrap(int64_t{from} + fixedMul(t, wrap(int64_t{to} - from)));
}

SPOINT lerp(const SPOINT& from, const SPOINT& to, int32_t t)
{
    return SPOINT{lerp(from.x, to.x, t), lerp(from.y, to.y, t)};
}

SPOINT rounded(const FloatPoint& p)
{
    return SPOINT{static_cast<int32_t>(std::lrintf(p.x)), static_cast<int32_t>(std::lrintf(p.y))};
}

int64_t fixedMul64(int64_t t, int64_t v)
{
    return (t * v + 0x8000) >> 16;
}

// The value at the curve's extremum on one axis, when the extremum lies
// inside the curve.
bool axisExtremum(int32_t p0, int32_t p1, int32_t p2, int32_t& value)
{
    // The curve turns where t = (p0 - p1) / (p0 - 2 * p1 + p2). For 0, 100, 0 this is -100 / -200,
    // so t is 32768 in 16.16 and the value comes out as 50.
    const int64_t n = int64_t{p0} - p1;
    const int64_t den = int64_t{p0} - 2 * int64_t{p1} + p2;
    const bool sameSign = (n >= 0 && den > 0) || (n <= 0 && den < 0);
    // Different signs put t below 0, a larger n puts it above 1, and a zero den means there is no
    // turning point; in these cases the anchors already bound the axis.
    if (!sameSign || std::llabs(n) > std::llabs(den))
        return false;
    int64_t t = 0;
    if (n != 0) {
        // n / den in 16.16, halves away from zero; 0 <= t <= 1.
        const int64_t q = n * (int64_t{1} << 17) / den;
        t = q / 2 + (q % 2 != 0 ? (q > 0 ? 1 : -1) : 0);
    }
    const int64_t t2 = (t * t * 65536 + (int64_t{1} << 31)) >> 32;
    value = wrap(p0 - 2 * fixedMul64(t, n) + fixedMul64(t2, den));
    return true;
}

void widen(int32_t& lo, int32_t& hi, int32_t v, bool empty)
{
    // An empty box holds the kEmpty marker, which min and max would take for a coordinate.
    if (empty) {
        lo = hi = v;
        return;
    }
    lo = std::min(lo, v);
    hi = std::max(hi, v);
}

} // namespace

void CURVE::set(CURVE& c, const SPOINT& a1, const SPOINT& ctl, const SPOINT& a2)
{
    c.anchor1 = a1;
    c.control = ctl;
    c.anchor2 = a2;
    c.isLine = 0;
}

void CURVE::setFromFloats(CURVE& c, const FloatPoint& a1, const FloatPoint& ctl, const FloatPoint& a2)
{
    set(c, rounded(a1), rounded(ctl), rounded(a2));
}

void CURVE::setLine(CURVE& c, const SPOINT& a1, const SPOINT& a2)
{
    c.anchor1 = a1;
    c.control = midpoint(a1, a2);
    c.anchor2 = a2;
    c.isLine = 1;
}

void CURVE::setLineFromFloats(CURVE& c, const FloatPoint& a1, const FloatPoint& a2)
{
    c.anchor1 = rounded(a1);
    // The midpoint is taken before rounding, so it can differ from setLine's by one: 0.75 and 2.25
    // give 1.5 and round to 2, while the rounded anchors 1 and 2 give 1.
    c.control = rounded(FloatPoint{(a1.x + a2.x) * 0.5f, (a1.y + a2.y) * 0.5f});
    c.anchor2 = rounded(a2);
    c.isLine = 1;
}

SRECT CURVE::hullBounds(const CURVE& c)
{
    SRECT r;
    SRECT::includePoint(r, c.anchor1);
    SRECT::includePoint(r, c.anchor2);
    // A quadratic curve stays inside the triangle of its three points, so their box contains it.
    if (!c.isLine)
        SRECT::includePoint(r, c.control);
    return r;
}

SRECT CURVE::tightBounds(const CURVE& c)
{
    SRECT r;
    SRECT::includePoint(r, c.anchor1);
    SRECT::includePoint(r, c.anchor2);
    if (c.isLine)
        return r;
    // Read once before widening, because the x step changes the field that isEmpty tests and the y
    // step needs the earlier answer.
    const bool empty = r.isEmpty();
    int32_t v;
    if (axisExtremum(c.anchor1.x, c.control.x, c.anchor2.x, v))
        widen(r.xmin, r.xmax, v, empty);
    if (axisExtremum(c.anchor1.y, c.control.y, c.anchor2.y, v))
        widen(r.ymin, r.ymax, v, empty);
    return r;
}

int32_t CURVE::deviation(const CURVE& c)
{
    if (c.isLine)
        return 0;
    return SPOINT::octagonalLength(minus(midpoint(c.anchor1, c.anchor2), c.control));
}

bool CURVE::isSharp(const CURVE& c)
{
    if (c.isLine)
        return false;
    const int32_t dev = SPOINT::octagonalDistance(c.control, midpoint(c.anchor1, c.anchor2));
    // With a chord of 20 a bend of 11 is sharp and one of 10 is not.
    return dev >= 7 && 2 * int64_t{dev} > SPOINT::octagonalDistance(c.anchor1, c.anchor2);
}

void CURVE::splitHalf(const CURVE& c, CURVE& first, CURVE& second)
{
    const SPOINT m01 = midpoint(c.anchor1, c.control);
    const SPOINT m12 = midpoint(c.control, c.anchor2);
    const SPOINT mid = midpoint(m01, m12);
    // Copied before the first write, so that first or second may be c itself. Both halves get the
    // same mid point and leave no gap.
    const SPOINT a1 = c.anchor1, a2 = c.anchor2;
    const uint8_t isLine = c.isLine;
    first = CURVE{a1, m01, mid, isLine};
    second = CURVE{mid, m12, a2, isLine};
}

void CURVE::splitAt(const CURVE& c, int32_t t, CURVE& first, CURVE& second)
{
    const SPOINT p01 = lerp(c.anchor1, c.control, t);
    const SPOINT p12 = lerp(c.control, c.anchor2, t);
    const SPOINT pm = lerp(p01, p12, t);
    const SPOINT a1 = c.anchor1, a2 = c.anchor2;
    const uint8_t isLine = c.isLine;
    first = CURVE{a1, p01, pm, isLine};
    second = CURVE{pm, p12, a2, isLine};
}

void CURVE::reversed(const CURVE& c, CURVE& out)
{
    out = CURVE{c.anchor2, c.control, c.anchor1, c.isLine};
}

void CURVE::reverse(CURVE& c)
{
    // The control point belongs to both directions alike and stays.
    std::swap(c.anchor1, c.anchor2);
}

uint16_t CURVE::countCrossings(const CURVE& c, const SPOINT& point, int32_t depth)
{
    const SRECT hull = hullBounds(c);
    // A piece wholly to the left of the point, or off its row, cannot meet the ray.
    if (hull.xmax < point.x || hull.ymin > point.y || hull.ymax <= point.y)
        return 0;
    const SPOINT extent = minus(SPOINT{hull.xmax, hull.ymax}, SPOINT{hull.xmin, hull.ymin});
    // While the piece reaches the point's column or lies left of it, its side is undecided and it
    // is split. The depth limit and the size limit end the recursion.
    if (hull.xmin <= point.x && depth <= 11 && SPOINT::approxLength(extent) >= 5) {
        CURVE first, second;
        splitHalf(c, first, second);
        return static_cast<uint16_t>(countCrossings(first, point, depth + 1) +
                                     countCrossings(second, point, depth + 1));
    }
    if (c.anchor1.y == c.anchor2.y)
        return 0;
    // A piece wholly to the right counts by its anchors' rows. If it bends across the row and back
    // it counts 0, which keeps the parity of the total.
    const int32_t top = std::min(c.anchor1.y, c.anchor2.y);
    const int32_t bottom = std::max(c.anchor1.y, c.anchor2.y);
    return top <= point.y && point.y < bottom ? 1 : 0;
}

CURVE CURVE::remap(const CURVE& c, const SPOINT& p, const SPOINT& q)
{
    // Anchors that coincide give no ratio, so the control offset keeps its size. Otherwise a chord
    // of 100 moved onto one of 50 gives about 0x8000 and halves the offset.
    int32_t scale = 0x10000;
    if (SPOINT::approxDistance(c.anchor1, c.anchor2) >= 1) {
        const int32_t l2 = SPOINT::approxDistance(p, q);
        scale = l2 == 0 ? 0 : fixedDiv(l2, SPOINT::approxDistance(c.anchor1, c.anchor2));
    }
    const SPOINT e1 = minus(c.control, c.anchor1);
    const SPOINT e2 = minus(c.control, c.anchor2);
    const bool fromFirst = SPOINT::octagonalLength(e1) > SPOINT::octagonalLength(e2);
    const SPOINT& base = fromFirst ? p : q;
    const SPOINT& e = fromFirst ? e1 : e2;
    const SPOINT control{wrap(int64_t{base.x} + fixedMul(e.x, scale)), wrap(int64_t{base.y} + fixedMul(e.y, scale))};
    return CURVE{p, control, q, 0};
}

} // namespace coreplayer
