/*
 * Builds, orients, splits and evaluates straight and quadratic edges in integer coordinates.
 * monotonePieces prepares a raw edge: it orients each piece, cuts it at its x extremum and then at
 * its y extremum through split, and returns the pieces in path order. The yAtX family expects such
 * an oriented, x-monotone edge and clamps to the anchors outside its range. It reads curves by
 * repeated halving instead of solving for the parameter, and the straight flag selects plain
 * interpolation.
 */
#include "player/gpu/tess/GpuEdge.h"

#include <algorithm>
#include <utility>

namespace coreplayer {

namespace {

// Below the wide range differences wrap in 32 bits, as the narrow form of
// the arithmetic always has; wide shapes take them whole.
int64_t difference(int32_t a, int32_t b, bool wide)
{
    if (wide)
        return int64_t(a) - b;
    // The subtraction is unsigned because signed overflow is undefined; 2147483647 minus -1 comes
    // out as -2147483648 here and as 2147483648 in the wide form.
    return int32_t(uint32_t(a) - uint32_t(b));
}

bool between(int32_t v, int32_t a, int32_t b)
{
    return v >= std::min(a, b) && v <= std::max(a, b);
}

// Degenerate integer sub-curves may never put a midpoint on the asked x.
constexpr int kMaxHalvings = 32;

struct HalvingResult {
    int64_t y;
    GpuVector tangent;
};

// Halves an x-monotone curve toward x; the midpoint on x, or the nearest
// one met when the halving stalls.
HalvingResult halveToX(const GpuEdge& e, int32_t x)
{
    int64_t sx = e.x0, sy = e.y0, cx = e.cx, cy = e.cy, ex = e.x1, ey = e.y1;
    HalvingResult nearest{e.y0, {0, 0}};
    int64_t nearestDistance = INT64_MAX;
    for (int i = 0; i < kMaxHalvings; ++i) {
        // These are sums, not averages: lx and rx are twice the halves' controls, so the curve's
        // midpoint is their sum over 4. With x anchors 0 and 200 and control 100, lx is 100, rx is
        // 300 and mx is 100.
        int64_t lx = sx + cx, ly = sy + cy, rx = cx + ex, ry = cy + ey;
        int64_t mx = (lx + rx) / 4, my = (ly + ry) / 4;
        GpuVector tangent{int32_t(rx - lx), int32_t(ry - ly)};
        int64_t distance = mx > x ? mx - x : x - mx;
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = {my, tangent};
        }
        if (distance == 0)
            break;
        if (x < mx) {
            cx = lx / 2, cy = ly / 2, ex = mx, ey = my;
        } else {
            sx = mx, sy = my, cx = rx / 2, cy = ry / 2;
        }
    }
    return nearest;
}

void setStraight(GpuEdge& e, bool straight)
{
    if (straight)
        e.flags |= GpuEdge::kStraight;
    else
        e.flags &= ~GpuEdge::kStraight;
}

} // namespace

GpuEdge GpuEdge::line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t flags)
{
    GpuEdge e;
    e.x0 = x0, e.y0 = y0, e.x1 = x1, e.y1 = y1, e.cx = x0, e.cy = y0;
    e.flags = flags | kStraight;
    return e;
}

GpuEdge GpuEdge::curve(int32_t x0, int32_t y0, int32_t cx, int32_t cy, int32_t x1, int32_t y1, uint16_t flags)
{
    GpuEdge e;
    e.x0 = x0, e.y0 = y0, e.x1 = x1, e.y1 = y1, e.cx = cx, e.cy = cy;
    e.flags = flags & ~kStraight;
    return e;
}

void GpuEdge::orient()
{
    // The control stays put, since a quadratic run backwards has the same one. Both flags toggle
    // together, so the path's own direction and winding survive the swap.
    if (x1 < x0 || (x1 == x0 && y1 < y0)) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        flags ^= kReversed | kNegativeWinding;
    }
}

bool GpuEdge::isStraight() const
{
    if (cx == x0 && cy == y0)
        return true;
    if (cx == x1 && cy == y1)
        return true;
    // The halved sums truncate, so this also accepts a rounded midpoint: from (0, 0) to (3, 1) it
    // is (1, 0), which the exact cross product below would refuse.
    if (cx == (int64_t(x0) + x1) / 2 && cy == (int64_t(y0) + y1) / 2)
        return true;
    bool collinear = (int64_t(y1) - y0) * (int64_t(cx) - x0) == (int64_t(x1) - x0) * (int64_t(cy) - y0);
    return collinear && between(cx, x0, x1) && between(cy, y0, y1);
}

void GpuEdge::updateStraight()
{
    setStraight(*this, isStraight());
}

GpuVector GpuEdge::startDirection() const
{
    // This is the derivative at t = 1/32, scaled, so the far anchor counts too and can tell apart
    // curves that share their start and control. Anchors (0, 0) and (256, 256) with control (256,
    // 0) give (31, 1).
    int64_t dx = 30 * int64_t(cx) + x1 - 31 * int64_t(x0);
    int64_t dy = 30 * int64_t(cy) + y1 - 31 * int64_t(y0);
    return {int32_t(dx >> 8), int32_t(dy >> 8)};
}

void GpuEdge::split(int32_t t, bool wide, GpuEdge& second)
{
    // Interpolates in 16.16 and drops the fraction only at the end. With x values 0, 100, 200 and
    // t = 0x8000 the new controls are 50 and 150 and the shared anchor is 100.
    auto corner = [&](int32_t p, int32_t q) { return int64_t(p) * 65536 + difference(q, p, wide) * t; };
    int64_t p0cx = corner(x0, cx), p0cy = corner(y0, cy);
    int64_t cp1x = corner(cx, x1), cp1y = corner(cy, y1);
    // The products pass 64 bits for coordinates near the 32-bit limit.
    auto at = [&](int64_t a, int64_t b) { return int32_t((__int128(a) * 65536 + __int128(b - a) * t) >> 32); };
    int32_t sx = at(p0cx, cp1x), sy = at(p0cy, cp1y);

    second = *this;
    second.x0 = sx, second.y0 = sy;
    second.cx = int32_t(cp1x >> 16), second.cy = int32_t(cp1y >> 16);
    second.pointCount = 0;
    second.firstVertex = 0;
    cx = int32_t(p0cx >> 16), cy = int32_t(p0cy >> 16);
    x1 = sx, y1 = sy;

    // On a reversed edge the path starts at (x1, y1), so the second half is the one that may still
    // open a subpath.
    GpuEdge& startHalf = reversed() ? second : *this;
    GpuEdge& endHalf = reversed() ? *this : second;
    startHalf.flags &= ~kEndsSubpath;
    endHalf.flags &= ~kOpensSubpath;
    updateStraight();
    second.updateStraight();
}

namespace {

// The parameter of a quadratic's extremum on one coordinate, 16.16; 0 when
// the curve has none there.
int64_t extremumParameter(int32_t p0, int32_t c, int32_t p1, int64_t& denominator)
{
    denominator = 2 * int64_t(c) - p1 - p0;
    if (denominator == 0)
        return 0;
    // With 0, 100, 50 the denominator is 150 and the result 43690, two thirds of the way along.
    return (int64_t(c) - p0) * 65536 / denominator;
}

} // namespace

bool GpuEdge::splitAtXExtremum(bool wide, GpuEdge& second)
{
    int64_t denominator;
    int64_t t = extremumParameter(x0, cx, x1, denominator);
    // A control barely outside the range can truncate to t = 0, as with 0, -1, 100000, where
    // -65536 / -100002 is 0. Nothing is cut then; the edge is flagged straight, so monotonePieces
    // does not try it again.
    if (denominator == 0 || t < 1 || t > 0xffff) {
        cx = denominator == 0 ? x0 : x1;
        flags |= kStraight;
        return false;
    }
    split(int32_t(t), wide, second);
    // The tangent is vertical at an x extremum, so both controls belong on the cut's x; rounding
    // in split could leave them slightly off and a half no longer monotone.
    cx = x1;
    second.cx = x1;
    if (cy == y1)
        flags |= kStraight;
    if (second.cy == second.y0)
        second.flags |= kStraight;
    return true;
}

bool GpuEdge::splitAtYExtremum(bool wide, GpuEdge& second)
{
    int64_t denominator;
    int64_t t = extremumParameter(y0, cy, y1, denominator);
    if (denominator == 0 || t < 1 || t > 0xffff) {
        cy = denominator == 0 ? y0 : y1;
        return false;
    }
    split(int32_t(t), wide, second);
    return true;
}

int GpuEdge::monotonePieces(bool wide, GpuEdge* pieces) const
{
    GpuEdge pending[kMaxMonotonePieces];
    int pendingCount = 0;
    int count = 0;
    pending[pendingCount++] = *this;
    while (pendingCount) {
        GpuEdge e = pending[--pendingCount];
        e.orient();
        if (!e.straight())
            e.updateStraight();
        bool splitX = !e.straight() && !between(e.cx, e.x0, e.x1);
        bool splitY = !e.straight() && !splitX && !between(e.cy, e.y0, e.y1);
        if (splitX || splitY) {
            // Rounding can keep a piece's control just outside its range;
            // the room for pieces bounds how far that goes.
            if (pendingCount + count + 2 > kMaxMonotonePieces) {
                // A split would add two entries: with 10 pieces out and 5 waiting, 17 would
                // overrun the arrays. Flagged straight, the edge skips both split tests when it is
                // popped again.
                e.flags |= kStraight;
                pending[pendingCount++] = e;
                continue;
            }
            GpuEdge second;
            bool made = splitX ? e.splitAtXExtremum(wide, second) : e.splitAtYExtremum(wide, second);
            if (!made) {
                pending[pendingCount++] = e;
                continue;
            }
            // The half holding the path's own start comes out first.
            bool startInSecond = e.reversed();
            pending[pendingCount++] = startInSecond ? e : second;
            pending[pendingCount++] = startInSecond ? second : e;
            continue;
        }
        if (e.x0 == e.x1 && e.y0 == e.y1)
            continue;
        pieces[count++] = e;
    }
    return count;
}

int32_t GpuEdge::yAtX(int32_t x) const
{
    if (x <= x0)
        return y0;
    if (x >= x1)
        return y1;
    // Here x is strictly between the anchors, so the divisor is not zero, even for vertical edges,
    // which return above. From (0, 0) to (10, 5), x = 3 gives 15 / 10 = 1.
    if (straight())
        return int32_t(y0 + (int64_t(y1) - y0) * (int64_t(x) - x0) / (int64_t(x1) - x0));
    return int32_t(halveToX(*this, x).y);
}

float GpuEdge::yAtXFloat(int32_t x) const
{
    if (x <= x0)
        return float(y0);
    if (x >= x1)
        return float(y1);
    if (straight())
        return float(y0) + float(x - int64_t(x0)) * float(int64_t(y1) - y0) / float(int64_t(x1) - x0);
    int64_t sx = x0, cx64 = cx, ex = x1;
    float sy = float(y0), cyf = float(cy), ey = float(y1);
    float nearestY = sy;
    int64_t nearestDistance = INT64_MAX;
    for (int i = 0; i < kMaxHalvings; ++i) {
        int64_t lx = sx + cx64, rx = cx64 + ex;
        float ly = sy + cyf, ry = cyf + ey;
        int64_t mx = (lx + rx) / 4;
        float my = (ly + ry) * 0.25f;
        int64_t distance = mx > x ? mx - x : x - mx;
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearestY = my;
        }
        if (distance == 0)
            break;
        if (x < mx) {
            cx64 = lx / 2, cyf = ly * 0.5f, ex = mx, ey = my;
        } else {
            sx = mx, sy = my, cx64 = rx / 2, cyf = ry * 0.5f;
        }
    }
    return nearestY;
}

int32_t GpuEdge::yAtXWithTangent(int32_t x, GpuVector& tangent) const
{
    if (straight()) {
        tangent = {int32_t(int64_t(x1) - x0), int32_t(int64_t(y1) - y0)};
        return yAtX(x);
    }
    if (x <= x0) {
        tangent = {int32_t(int64_t(cx) - x0), int32_t(int64_t(cy) - y0)};
        return y0;
    }
    if (x >= x1) {
        tangent = {int32_t(int64_t(x1) - cx), int32_t(int64_t(y1) - cy)};
        return y1;
    }
    HalvingResult result = halveToX(*this, x);
    tangent = result.tangent;
    return int32_t(result.y);
}

GpuPointF GpuEdge::pointAt(float t) const
{
    // On a straight edge made by line the control repeats the first anchor, so t = 0.5 lands a
    // quarter of the way along, not half.
    float u = 1 - t;
    float a = u * u, b = 2 * t * u, c = t * t;
    return {a * float(x0) + b * float(cx) + c * float(x1), a * float(y0) + b * float(cy) + c * float(y1)};
}

} // namespace coreplayer
