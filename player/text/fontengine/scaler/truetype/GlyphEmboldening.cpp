/*
 * Thickens outlines in place by walking a contour segment by segment, turning each direction into
 * an x or y shift and moving the segment's end points by it. The walk passes through on-curve
 * points, off-curve points and the implied midpoints between two off-curve ones. The last two
 * shifts are remembered between segments, so that a point shared by two edges is corrected rather
 * than simply moved twice. An on-curve first point is settled last, when the closing segment's
 * shift is weighed against the one it already received.
 */
#include "player/text/fontengine/scaler/truetype/GlyphEmboldening.h"

#include "player/text/fontengine/font/FixedPoint.h"
#include "player/text/fontengine/scaler/truetype/PointZone.h"

namespace fontengine {
namespace {

constexpr int32_t kSeven10ths = 45875;
constexpr int32_t kMinusSeven10ths = -45874;

int64_t magnitude(int64_t v) { return v < 0 ? -v : v; }
bool opposite(int32_t a, int32_t b) { return (a < 0 && b > 0) || (a > 0 && b < 0); }
bool sameSign(int32_t a, int32_t b) { return (a < 0 && b < 0) || (a > 0 && b > 0); }

struct Position {
    int32_t x, y;
    int32_t point; // -1 for a midpoint between two off-curve points
};

struct SegmentShift {
    int32_t dx = 0, dy = 0;
    bool nearVertical = false;
};

// A mostly flat segment shifts in y alone, any other in x alone. With sy = 0x8000 a rightward flat
// segment gets 0x10000 and a leftward one 0, so the whole growth lands on one side. Upward
// segments take sx and downward ones -sx, reduced to about 0.7 of that for diagonals.
SegmentShift classify(const EmboldenStrength& s, int64_t dx, int64_t dy)
{
    SegmentShift shift;
    const int64_t ax = magnitude(dx), ay = magnitude(dy);
    const int32_t sy = s.sy, absSy = int32_t(magnitude(sy));
    if (ax > 2 * ay) {
        shift.dy = dx >= 0 ? sy + absSy : absSy - sy;
    } else if (dy < 0) {
        if (2 * ax < ay) {
            shift.dx = -s.sx;
            // Stricter than the steepness test above: dx = 10, dy = -100 is near vertical, while
            // dx = 20 gets the full shift without the mark.
            shift.nearVertical = 8 * ax < ay;
        } else {
            shift.dx = fixedMul16(kMinusSeven10ths, s.sx);
        }
    } else {
        if (2 * ax >= dy) {
            shift.dx = fixedMul16(kSeven10ths, s.sx);
        } else {
            shift.dx = s.sx;
            shift.nearVertical = 8 * ax < dy;
        }
    }
    // The division rounds toward zero for both signs, which a right shift would not: 0x18000
    // becomes 0x10000 and -0x18000 becomes -0x10000.
    if (s.truncateY)
        shift.dy = shift.dy / 0x10000 * 0x10000;
    return shift;
}

// The shifts of the segments so far along one contour, and the points
// they end at.
struct ContourShifts {
    PointZone* z = nullptr;
    SegmentShift previous, beforePrevious;
    bool havePrevious = false;
    int32_t firstShiftX = 0, firstShiftY = 0;
    int32_t first = -1;

    void moveX(int32_t point, int32_t d)
    {
        // A midpoint carries point -1 and has no stored coordinates, so its moves are dropped
        // here.
        if (point < 0 || !d)
            return;
        z->x[point] += d;
        if (point == first)
            firstShiftX += d;
    }
    void moveY(int32_t point, int32_t d)
    {
        if (point < 0 || !d)
            return;
        z->y[point] += d;
        if (point == first)
            firstShiftY += d;
    }

    // A segment from p to c, q the point before p.
    void apply(SegmentShift s, int32_t q, int32_t p, int32_t c)
    {
        // A reference, so a correction to prev.dx is also what beforePrevious receives at the end.
        SegmentShift& prev = previous;
        moveX(c, s.dx);
        moveY(c, s.dy);
        // p already carries prev.dx. Adding the difference leaves it moved by s.dx, and the equal
        // signs then keep the branches below from moving it again.
        if (s.nearVertical && prev.dx != 0) {
            moveX(p, s.dx - prev.dx);
            prev.dx = s.dx;
        }
        if (prev.dy == 0)
            moveY(p, s.dy);
        else if (opposite(s.dy, prev.dy))
            moveY(p, s.dy - prev.dy);
        if (prev.dx == 0) {
            moveX(p, s.dx);
        } else if (!sameSign(s.dx, prev.dx) && s.dx != 0) {
            if (!prev.nearVertical && !s.nearVertical) {
                moveX(p, -prev.dx);
                prev.dx = 0;
            }
            if (!s.nearVertical) {
                // s is a local copy: with s.dx = -6, c ends up moved by -3, and -3 is what the
                // next segment sees as the previous shift.
                s.dx /= 2;
                moveX(c, -s.dx);
            }
            if (q >= 0 && !prev.nearVertical && !beforePrevious.nearVertical)
                moveX(q, -(beforePrevious.dx / 2));
        }
        beforePrevious = prev;
        previous = s;
        havePrevious = true;
    }

    // The closing segment into the first point, which already moved with
    // the contour's first segment.
    void close(SegmentShift s, int32_t q, int32_t p)
    {
        const int32_t firstPoint = first;
        // Unset before apply runs, so that its moves no longer count into the first point's totals
        // compared below.
        first = -1;
        apply(s, q, p, -1);
        if (s.nearVertical && p >= 0) {
            moveX(firstPoint, s.dx - firstShiftX);
        } else if (firstShiftX == 0) {
            moveX(firstPoint, s.dx);
        } else if (opposite(firstShiftX, s.dx)) {
            moveX(firstPoint, -(firstShiftX / 2));
        }
        if (firstShiftY == 0)
            moveY(firstPoint, s.dy);
        else if (opposite(firstShiftY, s.dy))
            moveY(firstPoint, s.dy - firstShiftY);
    }
};

Position at(const PointZone* z, int32_t p) { return {z->x[p], z->y[p], p}; }

Position midpoint(Position a, Position b)
{
    return {int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2), -1};
}

void emboldenContour(PointZone* z, int32_t first, int32_t last, const EmboldenStrength& s, int64_t* momentum)
{
    const bool firstOn = z->onCurve[first] & 1, lastOn = z->onCurve[last] & 1;
    // The positions the emission passes through, from its start.
    const Position start = firstOn ? at(z, first) : lastOn ? at(z, last) : midpoint(at(z, first), at(z, last));
    ContourShifts shifts;
    shifts.z = z;
    shifts.first = firstOn ? first : -1;
    Position a = start;
    int32_t q = -1;
    const bool shifting = s.sx != 0 || s.sy != 0;
    auto segment = [&](Position b, bool closing) {
        const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
        // Coincident positions have no direction; a, q and the remembered shifts stay as they
        // were.
        if (!dx && !dy)
            return;
        *momentum += int64_t(a.x) * b.y - int64_t(b.x) * a.y;
        if (shifting) {
            const SegmentShift shift = classify(s, dx, dy);
            if (closing && firstOn)
                shifts.close(shift, q, a.point);
            else
                shifts.apply(shift, q, a.point, b.point);
        }
        q = a.point;
        a = b;
    };
    for (int32_t p = firstOn ? first + 1 : first; p <= last; ++p) {
        const Position here = at(z, p);
        segment(here, false);
        if (!(z->onCurve[p] & 1)) {
            const int32_t next = p == last ? first : p + 1;
            if (!(z->onCurve[next] & 1))
                segment(midpoint(here, at(z, next)), false);
        }
    }
    segment(start, true);
}

} // namespace

void emboldenOutline(PointZone* zone, int32_t contours, const EmboldenStrength& strength, int64_t* momentum)
{
    for (int32_t c = 0; c < contours; ++c) {
        const int32_t first = zone->contourStarts[c], last = zone->contourEnds[c];
        if (last > first)
            emboldenContour(zone, first, last, strength, momentum);
    }
}

} // namespace fontengine
