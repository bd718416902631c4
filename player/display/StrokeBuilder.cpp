/*
 * Builds the outline of a stroked line as edges, segment by segment. Each segment gives a minus
 * side running along the stroke and a plus side running against it, so that sides, joins and caps
 * chain into closed contours for the non-zero rule. Lines up to three units wide get whole-unit
 * offsets and straight joins; wider or pixel-hinted ones are offset along their normals and get
 * the joins and caps of the line flags. The first and latest ends are kept between calls, because
 * finishStroke either joins them or caps both. Call setLineFlags, then setLineStyle, then
 * addSegment for the segments, then finishStroke.
 */
#include "player/display/StrokeBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "player/core/util/FixedTrig.h"
#include "player/geom/FixedPoint.h"
#include "player/render/raster/REdge.h"

namespace coreplayer {

namespace {

// Curves bent sharply are halved this many times at most before their
// sides are offset.
constexpr int32_t kMaxThickSplitDepth = 4;
// Hair curves bent by more than this follow their turns piecewise.
constexpr int32_t kMaxHairBend = 2;
// Round joins and caps between points this close are straight.
constexpr int32_t kMinArcDistance = 4;
// Angles are degrees in 16.16 fixed point; a full turn is 23592960 and fits an int32_t with room
// to add another.
constexpr int32_t kDegree = 1 << 16;
constexpr int32_t kFullTurn = 360 * kDegree;
constexpr int32_t kHalfTurn = 180 * kDegree;
constexpr int32_t kArcPiece = 45 * kDegree;
// The ends of a curve whose direction a miter continues: its last and
// first sixteenths.
constexpr int32_t kLastSixteenth = 0xf000;
constexpr int32_t kFirstSixteenth = 0x1000;

// Keeps the low 32 bits, so coordinate sums are formed in 64 bits and wrap at the ends of the
// range instead of overflowing a signed type.
int32_t wrap(int64_t v)
{
    return static_cast<int32_t>(static_cast<uint64_t>(v));
}

SPOINT plus(const SPOINT& p, const SPOINT& d)
{
    return SPOINT{wrap(int64_t{p.x} + d.x), wrap(int64_t{p.y} + d.y)};
}

SPOINT minus(const SPOINT& p, const SPOINT& d)
{
    return SPOINT{wrap(int64_t{p.x} - d.x), wrap(int64_t{p.y} - d.y)};
}

bool same(const SPOINT& p, const SPOINT& q)
{
    return p.x == q.x && p.y == q.y;
}

int32_t sign(int64_t v)
{
    return (v > 0) - (v < 0);
}

// Left of the direction from p to q, turned a quarter towards -y.
SPOINT normal(const SPOINT& p, const SPOINT& q)
{
    return SPOINT{wrap(int64_t{q.y} - p.y), wrap(int64_t{p.x} - q.x)};
}

// The negated comparisons also catch NaN, which becomes INT32_MIN, so lrint gets only values that
// fit the result.
int32_t saturated(double v)
{
    if (!(v > INT32_MIN))
        return INT32_MIN;
    if (!(v < INT32_MAX))
        return INT32_MAX;
    return static_cast<int32_t>(std::lrint(v));
}

bool between(int32_t from, int32_t value, int32_t to)
{
    return std::min(from, to) <= value && value <= std::max(from, to);
}

// Which axis a step of the control polygon goes along more: true for y.
bool stepsMostlyInY(const SPOINT& from, const SPOINT& to)
{
    return std::llabs(int64_t{from.x} - to.x) < std::llabs(int64_t{to.y} - from.y);
}

// How far a hairline's plus and minus sides stand off its centre: whole
// units across its main direction, the side of a one-unit line chosen so
// that it lies below or right of the centre.
struct HairOffsets {
    SPOINT plus;
    SPOINT minus;
};

// The sides stand width units apart, and the offsets depend on the direction. For a line running
// right, width 3 puts plus at y-1 and minus at y+2, width 2 uses y-1 and y+1, and width 1 keeps
// plus on the centre with minus at y+1. Run leftwards, the one-unit line moves plus to y+1
// instead, so it covers the same units either way.
HairOffsets hairOffsets(const SPOINT& a, const SPOINT& e, int32_t width)
{
    const bool vertical = std::llabs(int64_t{a.x} - e.x) >= std::llabs(int64_t{e.y} - a.y);
    const int32_t u = vertical ? sign(int64_t{a.x} - e.x) : sign(int64_t{e.y} - a.y);
    const auto across = [vertical](int32_t d) { return vertical ? SPOINT{0, d} : SPOINT{d, 0}; };
    if (width >= 3)
        return {across(u), across(-2 * u)};
    if (width == 2)
        return {across(u), across(-u)};
    const bool minusMoves = vertical ? a.x <= e.x : e.y <= a.y;
    return minusMoves ? HairOffsets{SPOINT{}, across(1)} : HairOffsets{across(1), SPOINT{}};
}

CURVE moved(const CURVE& c, const SPOINT& d)
{
    return CURVE{plus(c.anchor1, d), plus(c.control, d), plus(c.anchor2, d), c.isLine};
}

struct Vector {
    double x;
    double y;
};

Vector difference(const SPOINT& p, const SPOINT& q)
{
    return Vector{double(p.x) - q.x, double(p.y) - q.y};
}

double cross(const Vector& a, const Vector& b)
{
    return a.x * b.y - a.y * b.x;
}

} // namespace

StrokeBuilder::StrokeBuilder(CorePlayer* player, DisplayList* displayList, REdge** edgeChain, int32_t factor)
    : EdgeBuilder(player, displayList, edgeChain), m_factor(std::max(factor, 1))
{
    // Under the non-zero rule a stroke that overlaps itself, at a crossing or inside a join, stays
    // filled; an even-odd rule would leave holes there.
    edgeStyle = REdge::kNonZero;
}

// Must come before setLineStyle, which looks at the pixel hinting flag to round the width. The
// miter limit is 8.8 fixed point, so 0x300 means 3.
void StrokeBuilder::setLineFlags(uint32_t flags, int32_t miterLimit)
{
    m_flags = flags & 0xffff;
    m_miterLimit = static_cast<uint16_t>(miterLimit);
}

void StrokeBuilder::setLineStyle(int32_t width, RColor* fill)
{
    // Drops an open subpath without closing or capping it, so finishStroke has to run before the
    // style changes.
    m_hasPrevious = false;
    m_lineFill = fill;
    fill0 = fill;
    fill1 = nullptr;
    edgeStyle = REdge::kNonZero;
    // No line is thinner than one pixel, which is m_factor units.
    m_width = std::max(width, m_factor);
    // Centre lines carry their width in the edge word, capped at 65535, instead of getting sides.
    // addSegment then never sets m_hasPrevious, so finishStroke adds nothing.
    if (m_centreLinesOnly) {
        edgeWord = std::min(m_width, int32_t{UINT16_MAX});
        return;
    }
    m_thick = m_width > 3;
    // Hinted widths are whole pixels.
    if (hintsToGrid() && m_width % m_factor != 0) {
        // Rounds down to whole pixels: at factor 4 a width of 11 becomes 8. The mask works because
        // hintsToGrid accepts only powers of two.
        const int32_t whole = m_width & ~(m_factor - 1);
        if (whole != 0)
            m_width = whole;
    }
}

bool StrokeBuilder::hintsToGrid() const
{
    return (m_flags & kPixelHinting) && m_factor > 1 && m_factor <= 16 && (m_factor & (m_factor - 1)) == 0;
}

bool StrokeBuilder::isOutlined() const
{
    return m_thick || hintsToGrid();
}

void StrokeBuilder::addSegment(const CURVE& segment)
{
    if (!m_lineFill)
        return;
    if (m_centreLinesOnly) {
        addCurve(segment);
        return;
    }
    // A segment that is a single point has no direction to offset along. It is dropped, so a
    // stroke made only of such points draws nothing, not even caps.
    if (same(segment.anchor1, segment.control) && same(segment.control, segment.anchor2))
        return;
    if (!isOutlined()) {
        if (segment.isLine)
            addHairPiece(segment);
        else
            addHairCurve(segment);
        return;
    }
    m_depth = 0;
    addThickSegment(hintsToGrid() ? snappedToGrid(segment) : alignedToPixels(segment));
}

// An odd number of pixels wide is centred on a pixel, an even number on a
// pixel edge, so that both sides of the line fall on pixel edges.
CURVE StrokeBuilder::snappedToGrid(const CURVE& segment) const
{
    // At factor 4 a width of 4 is one pixel, so 13 goes to the pixel centre 14 and the sides fall
    // on 12 and 16. A width of 8 is two pixels, so 13 goes to the pixel edge 12 and the sides fall
    // on 8 and 16. The control point is snapped too.
    const int32_t f = m_factor;
    const bool odd = (m_width / f) & 1;
    const auto snap = [f, odd](int32_t c) {
        return odd ? (c & ~(f - 1)) | (f / 2) : wrap(int64_t{c} + f / 2) & ~(f - 1);
    };
    CURVE out = segment;
    for (SPOINT* p : {&out.anchor1, &out.control, &out.anchor2}) {
        p->x = snap(p->x);
        p->y = snap(p->y);
    }
    return out;
}

// Long upright lines one to three pixels wide at the lower factors keep
// their sides on pixel edges even without hinting.
CURVE StrokeBuilder::alignedToPixels(const CURVE& segment) const
{
    const int32_t f = m_factor;
    if ((f != 2 && f != 4) || !segment.isLine)
        return segment;
    bool toCentre;
    if (m_width == f || m_width == 3 * f)
        toCentre = true;
    else if (m_width == 2 * f)
        toCentre = false;
    else
        return segment;
    const auto align = [f, toCentre](int32_t c) {
        return toCentre ? (c & ~(f - 1)) | (f / 2) : wrap(int64_t{c} + f / 2) & ~(f - 1);
    };
    const SPOINT& a = segment.anchor1;
    const SPOINT& e = segment.anchor2;
    SPOINT na = a, ne = e;
    // Only lines longer than three pixels and exactly along an axis are moved, and only across
    // their direction, so their length stays. At factor 4 and width 4, x = 9 becomes 10 and the
    // sides fall on 8 and 12.
    if (a.x == e.x && std::llabs(int64_t{e.y} - a.y) > 3 * f)
        na.x = ne.x = align(a.x);
    else if (a.y == e.y && std::llabs(int64_t{e.x} - a.x) > 3 * f)
        na.y = ne.y = align(a.y);
    else
        return segment;
    CURVE out;
    CURVE::setLine(out, na, ne);
    return out;
}

// A bent curve whose main direction changes, or that turns back on an
// axis, is followed piecewise: one offset across a whole turn would pinch
// the line.
void StrokeBuilder::addHairCurve(const CURVE& curve)
{
    const SPOINT& a = curve.anchor1;
    const SPOINT& c = curve.control;
    const SPOINT& e = curve.anchor2;
    const bool turns = stepsMostlyInY(a, c) != stepsMostlyInY(c, e) || !between(a.x, c.x, e.x) ||
                       !between(a.y, c.y, e.y);
    if (CURVE::deviation(curve) > kMaxHairBend && turns) {
        CURVE first, second;
        CURVE::splitHalf(curve, first, second);
        // Each half is flatter than the whole, so the recursion ends at the deviation test without
        // a depth count.
        addHairCurve(first);
        addHairCurve(second);
        return;
    }
    addHairPiece(curve);
}

void StrokeBuilder::addHairPiece(const CURVE& piece)
{
    const HairOffsets offsets = hairOffsets(piece.anchor1, piece.anchor2, m_width);
    CURVE plusSide = moved(piece, offsets.plus);
    const CURVE minusSide = moved(piece, offsets.minus);
    CURVE::reverse(plusSide);
    addCurve(plusSide);
    addCurve(minusSide);
    // The plus side has been reversed by now, so its anchor2 lies at the start of the piece and
    // its anchor1 at the end.
    const SidePoints start{{plusSide.anchor2, piece.anchor1, minusSide.anchor1}};
    const SidePoints end{{plusSide.anchor1, piece.anchor2, minusSide.anchor2}};
    joinHairline(start, end);
}

// Links the new piece to the previous one with a straight line on each side: plus from new to old,
// minus from old to new, matching the directions of the sides. The first piece has nothing to link
// to; its start is kept for finishStroke.
void StrokeBuilder::joinHairline(const SidePoints& start, const SidePoints& end)
{
    if (m_hasPrevious) {
        addLine(start.at[kPlus], m_last.at[kPlus]);
        addLine(m_last.at[kMinus], start.at[kMinus]);
    } else {
        m_first = start;
        m_hasPrevious = true;
    }
    m_last = end;
}

void StrokeBuilder::addThickSegment(const CURVE& segment)
{
    // Depths 0 to 4 may split, so one segment gives at most 32 pieces. The depth is restored after
    // both halves, which leaves the second half the same allowance as the first.
    if (CURVE::isSharp(segment) && m_depth <= kMaxThickSplitDepth) {
        CURVE first, second;
        CURVE::splitHalf(segment, first, second);
        ++m_depth;
        addThickSegment(first);
        addThickSegment(second);
        --m_depth;
        return;
    }
    const SPOINT& a = segment.anchor1;
    const SPOINT& c = segment.control;
    const SPOINT& e = segment.anchor2;
    // A line's sides follow its chord: the integer middle of a short line
    // may lie off it.
    SPOINT ns = segment.isLine || same(c, a) ? normal(a, e) : normal(a, c);
    // A control point lying on an anchor gives no tangent there, so the chord's normal stands in
    // for it.
    SPOINT ne = segment.isLine ? ns : same(c, e) ? normal(a, e) : normal(c, e);
    // Each side is half the width away in whole units, so an odd width of 7 gives 3 on either
    // side.
    SPOINT::setLength(ns, m_width / 2);
    SPOINT::setLength(ne, m_width / 2);
    const SidePoints start{{plus(a, ns), a, minus(a, ns)}};
    const SidePoints end{{plus(e, ne), e, minus(e, ne)}};
    OffsetPair pair;
    if (segment.isLine) {
        CURVE::setLine(pair.plus, start.at[kPlus], end.at[kPlus]);
        CURVE::setLine(pair.minus, start.at[kMinus], end.at[kMinus]);
    } else {
        pair.plus = CURVE::remap(segment, start.at[kPlus], end.at[kPlus]);
        pair.minus = CURVE::remap(segment, start.at[kMinus], end.at[kMinus]);
    }
    // Only the added edge is reversed; the pair keeps both sides in stroke direction, which
    // addMiter relies on to continue them past the corner.
    CURVE backwards;
    CURVE::reversed(pair.plus, backwards);
    addCurve(backwards);
    addCurve(pair.minus);
    joinThick(start, end, pair);
}

void StrokeBuilder::joinThick(const SidePoints& start, const SidePoints& end, const OffsetPair& pair)
{
    if (!m_hasPrevious) {
        m_first = start;
        m_firstPair = pair;
        m_hasPrevious = true;
    } else {
        // Bevels and miters need the segments to meet at one centre point. Across a gap both fall
        // back on the round join, which itself becomes straight lines where no arc fits.
        const bool continuous = same(start.at[kCentre], m_last.at[kCentre]);
        switch (m_flags & kJoinMask) {
        case kRoundJoin:
            addRoundJoin(start);
            break;
        case kBevelJoin:
            if (continuous) {
                addLine(start.at[kPlus], m_last.at[kPlus]);
                addLine(m_last.at[kMinus], start.at[kMinus]);
            } else {
                addRoundJoin(start);
            }
            break;
        case kMiterJoin:
            if (continuous) {
                addMiter(m_previous.plus, pair.plus, start.at[kCentre], kPlus);
                addMiter(m_previous.minus, pair.minus, start.at[kCentre], kMinus);
            } else {
                addRoundJoin(start);
            }
            break;
        default:
            break;
        }
    }
    // Updated only after the join, which still needs the previous segment's sides and end.
    m_previous = pair;
    m_last = end;
}

// One side gets the arc and the other usually a straight line, because addRoundArc turns one way
// only. On a 90 degree corner the outer side sweeps 90 degrees, while the inner one comes out as
// 270 and is drawn straight.
void StrokeBuilder::addRoundJoin(const SidePoints& start)
{
    addRoundArc(start.at[kPlus], m_last.at[kPlus], m_last.at[kCentre]);
    addRoundArc(m_last.at[kMinus], start.at[kMinus], m_last.at[kCentre]);
}

// The two sides' directions where they meet are continued to their
// crossing; a crossing farther from the centre than half the limit times
// the width is cut off square to the corner at that distance.
void StrokeBuilder::addMiter(const CURVE& previous, const CURVE& next, const SPOINT& centre, Side side)
{
    CURVE d1 = previous, d2 = next, rest;
    if (!previous.isLine)
        CURVE::splitAt(previous, kLastSixteenth, rest, d1);
    // The chord of the short end piece stands in for the tangent at the corner; a straight side is
    // used whole.
    if (!next.isLine)
        CURVE::splitAt(next, kFirstSixteenth, d2, rest);
    const SPOINT from = previous.anchor2;
    const SPOINT to = next.anchor1;
    const SPOINT straight[2] = {from, to};
    const Vector v1 = difference(d1.anchor2, d1.anchor1);
    const Vector v2 = difference(d2.anchor2, d2.anchor1);
    const double turn = cross(v1, v2);
    // Parallel directions, or a side without length, have no crossing, and the divisions below
    // need a turn other than zero.
    if (turn == 0) {
        addPolyline(straight, 2, side);
        return;
    }
    const Vector gap = difference(d2.anchor1, d1.anchor1);
    // s is the crossing's place along the previous side, with 1 at its end, and t its place along
    // the next side, with 0 at its start. A miter exists only past the one and before the other.
    // On the inner side of a corner the sides cross within their lengths, and the straight link is
    // used.
    const double s = cross(gap, v2) / turn;
    const double t = cross(gap, v1) / turn;
    if (!(s > 1) || !(t < 0)) {
        addPolyline(straight, 2, side);
        return;
    }
    const double mx = std::nearbyint(d1.anchor1.x + s * v1.x);
    const double my = std::nearbyint(d1.anchor1.y + s * v1.y);
    const Vector inwards{centre.x - mx, centre.y - my};
    const double u = std::hypot(inwards.x, inwards.y);
    // For width 20 a right-angled corner has its tip about 14.1 from the centre. A limit of 3
    // gives 60, and 28.3 is within it, so the corner stays sharp; a limit of 1 gives 20, and the
    // tip is cut.
    const double limit = m_miterLimit / 256.0 * m_width;
    if (2 * u <= limit) {
        const SPOINT sharp[3] = {from, SPOINT{saturated(mx), saturated(my)}, to};
        addPolyline(sharp, 3, side);
        return;
    }
    // Moves from the tip towards the centre until limit / 2 remains: with width 20 and limit 1, k
    // is about 0.29 and the cut lies 10 from the centre. u is above zero here, since 2u exceeded a
    // limit that is never negative.
    const double k = 1 - limit / (2 * u);
    const Vector cutAt{mx + inwards.x * k, my + inwards.y * k};
    const Vector cutDirection{-inwards.y, inwards.x};
    const double along1 = cross(cutDirection, v1);
    const double along2 = cross(cutDirection, v2);
    if (along1 == 0 || along2 == 0) {
        addPolyline(straight, 2, side);
        return;
    }
    // Crosses a side's line with the cut line; the divisor along is the cross product of their
    // directions, tested for zero above.
    const auto cutPoint = [&](const CURVE& line, const Vector& v, double along) {
        const Vector toLine{line.anchor1.x - cutAt.x, line.anchor1.y - cutAt.y};
        const double a = cross(toLine, v) / along;
        return SPOINT{saturated(cutAt.x + a * cutDirection.x), saturated(cutAt.y + a * cutDirection.y)};
    };
    const SPOINT cut[4] = {from, cutPoint(d1, v1, along1), cutPoint(d2, v2, along2), to};
    addPolyline(cut, 4, side);
}

// Quadratic pieces of at most 45 degrees, turning from `from` towards `to`
// with decreasing angle, their control points on the circle through the
// pieces' tangents.
void StrokeBuilder::addRoundArc(const SPOINT& from, const SPOINT& to, const SPOINT& centre)
{
    const int32_t a = SPOINT::angleTo(from, centre);
    const int32_t b = SPOINT::angleTo(to, centre);
    // The sweep is brought into 0 up to 360 degrees. From 30 to 330 degrees the difference is
    // -300, which becomes a sweep of 60.
    int32_t sweep = (a - b) % kFullTurn;
    if (sweep < 0)
        sweep += kFullTurn;
    // Sweeps over 180 degrees would go round the wrong way and become straight lines. Exactly 180
    // is still an arc, as a round cap needs.
    if (SPOINT::octagonalDistance(from, to) <= kMinArcDistance || sweep <= kDegree || sweep > kHalfTurn) {
        addLine(from, to);
        return;
    }
    // Rounds up, but lets a piece exceed 45 by less than a degree: 90 degrees gives 2 pieces and
    // 91 gives 3.
    const int32_t pieces = std::max((sweep + kArcPiece - kDegree) / kArcPiece, 1);
    const int32_t step = -sweep / pieces;
    const int32_t half = step >> 1;
    const int32_t radius = m_width / 2;
    // The tangents at the two ends of a piece meet at radius / cos(half the piece), the distance
    // of the control point: for radius 20 and 45 degrees about 21.6.
    const int32_t h = (m_width >= -1 && m_width <= 1) ? 0 : fixedDiv(radius, fixedCos(half, 16, 16));
    int32_t start = a;
    // Raises the start by a full turn where needed, so the falling angles do not pass below b.
    // From 30 to 330 degrees it begins at 390, and the two pieces have their controls at 375 and
    // 345.
    while (start < std::max(a, b))
        start += kFullTurn;
    SPOINT control;
    SPOINT::pointAtAngle(control, h, start + half, centre);
    SPOINT at = from;
    for (int32_t i = 0; i < pieces; ++i) {
        SPOINT end = to;
        SPOINT nextControl;
        if (i + 1 < pieces) {
            SPOINT::pointAtAngle(nextControl, h, start + half + (i + 1) * step, centre);
            // Neighbouring controls lie on a common tangent, and its middle touches the circle, so
            // the pieces meet smoothly there. The last piece ends on the given point itself,
            // leaving no rounding gap in the contour.
            end = SPOINT{wrap((int64_t{control.x} + nextControl.x) >> 1), wrap((int64_t{control.y} + nextControl.y) >> 1)};
        }
        CURVE piece;
        CURVE::set(piece, at, control, end);
        addCurve(piece);
        at = end;
        control = nextControl;
    }
}

void StrokeBuilder::addSquareCap(const SPOINT& from, const SPOINT& to)
{
    // A quarter turn of the way across, halved, points out of the line if the points come in
    // contour order. At the end of a line running right, from (100,10) to (100,-10) gives (10,0),
    // so the cap reaches x = 110.
    const SPOINT out{wrap(-(int64_t{to.y} - from.y) / 2), wrap((int64_t{to.x} - from.x) / 2)};
    const SPOINT corners[4] = {from, plus(from, out), plus(to, out), to};
    addPolyline(corners, 4, kMinus);
}

void StrokeBuilder::addCap(uint32_t cap, const SPOINT& from, const SPOINT& to, const SPOINT& centre)
{
    if (cap == kRoundCap)
        addRoundArc(from, to, centre);
    else if (cap == kSquareCap)
        addSquareCap(from, to);
    else
        addLine(from, to);
}

void StrokeBuilder::finishStroke()
{
    if (!m_hasPrevious)
        return;
    // Cleared first, so a second call adds nothing and the next segment begins a new subpath.
    m_hasPrevious = false;
    const bool closed = same(m_last.at[kCentre], m_first.at[kCentre]) && !(m_flags & kNoClose);
    if (closed)
        closeSubpath();
    else
        capSubpath();
}

// Joins the last segment to the first as if the first followed it, which leaves two separate
// loops, plus and minus. They run in opposite directions, so their windings cancel inside the ring
// and only the band between them is filled.
void StrokeBuilder::closeSubpath()
{
    const SPOINT& firstPlus = m_first.at[kPlus];
    const SPOINT& firstMinus = m_first.at[kMinus];
    const SPOINT& lastPlus = m_last.at[kPlus];
    const SPOINT& lastMinus = m_last.at[kMinus];
    // Hairlines take straight links whatever the join flags say, as they do between their pieces.
    const uint32_t join = isOutlined() ? m_flags & kJoinMask : kBevelJoin;
    switch (join) {
    case kRoundJoin:
        addRoundArc(firstPlus, lastPlus, m_last.at[kCentre]);
        addRoundArc(lastMinus, firstMinus, m_last.at[kCentre]);
        break;
    case kBevelJoin:
        addLine(firstPlus, lastPlus);
        addLine(lastMinus, firstMinus);
        break;
    case kMiterJoin:
        addMiter(m_previous.plus, m_firstPair.plus, m_last.at[kCentre], kPlus);
        addMiter(m_previous.minus, m_firstPair.minus, m_last.at[kCentre], kMinus);
        break;
    default:
        break;
    }
}

void StrokeBuilder::capSubpath()
{
    // The two caps turn the open sides into one loop: across the end from minus to plus, back
    // along the plus side, then across the start from plus to minus.
    if (!isOutlined()) {
        addLine(m_first.at[kPlus], m_first.at[kMinus]);
        addLine(m_last.at[kMinus], m_last.at[kPlus]);
        return;
    }
    // The fourth value of the two bits ends the line flat.
    addCap((m_flags >> kEndCapShift) & 3, m_last.at[kMinus], m_last.at[kPlus], m_last.at[kCentre]);
    addCap((m_flags >> kStartCapShift) & 3, m_first.at[kPlus], m_first.at[kMinus], m_first.at[kCentre]);
}

void StrokeBuilder::addLine(const SPOINT& from, const SPOINT& to)
{
    CURVE line;
    CURVE::setLine(line, from, to);
    addCurve(line);
}

// Takes the points in stroke order, from the earlier segment to the later, and runs through them
// backwards for the plus side, as that side's edges do.
void StrokeBuilder::addPolyline(const SPOINT* points, int32_t count, Side side)
{
    if (side == kPlus) {
        for (int32_t i = count - 1; i > 0; --i)
            addLine(points[i], points[i - 1]);
    } else {
        for (int32_t i = 1; i < count; ++i)
            addLine(points[i - 1], points[i]);
    }
}

} // namespace coreplayer
