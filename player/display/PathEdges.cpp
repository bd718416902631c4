/*
 * Turns path commands into device-space lines and curves for up to two pairs of fill builder and
 * stroker. drawPathEdges seeds a PathEdgeDrawer with the pens left by the range before and writes
 * the new pens back, so consecutive ranges join. Inside, the first line or curve opens a subpath
 * through beginSegment, each segment runs from the pen the previous one left, and a move or the
 * end of the walk ends the subpath. Cubics are broken into quadratics and then go the way of
 * curves.
 */
#include "player/display/PathEdges.h"

#include <cmath>

#include "player/display/CubicCurve.h"
#include "player/display/DrawingSegmentEmitter.h"
#include "player/display/LineStroker.h"
#include "player/display/PathStorage.h"
#include "player/geom/Curve.h"
#include "player/geom/SaturatingRound.h"

namespace coreplayer {

namespace {

SPOINT rounded(const FloatPoint& p)
{
    return SPOINT{saturatingRound(p.x), saturatingRound(p.y)};
}

FloatPoint pairAt(const float* pairs, int32_t index)
{
    return FloatPoint{pairs[2 * index], pairs[2 * index + 1]};
}

// One of the two device spaces a path is drawn into, with its builders and
// its pen.
struct EdgeTarget {
    CurveSink* fill = nullptr;
    LineStroker* stroker = nullptr;
    int32_t strokeWidth = 0;
    SPOINT pen;
    SPOINT start;

    // A missing builder is skipped but the pen moves on regardless, since the next segment starts
    // from it.
    void add(const CURVE& curve, bool filled, bool stroked)
    {
        if (filled && fill)
            fill->addCurve(curve);
        if (stroked && stroker)
            stroker->addSegment(curve);
        pen = curve.anchor2;
    }
    // Goes straight to the fill, not through add, so the stroker gets no closing line and the pen
    // stays where the path ended.
    void closeFill()
    {
        if (fill && (pen.x != start.x || pen.y != start.y)) {
            CURVE closing;
            CURVE::setLine(closing, pen, start);
            fill->addCurve(closing);
        }
    }
};

class PathEdgeDrawer {
public:
    PathEdgeDrawer(const PathEdgeSettings& settings, const PathEdgeTargets& targets, const SPOINT& last,
                   const SPOINT& secondLast);

    void draw(PathCommandWalk& walk);
    const SPOINT& pen() const { return m_primary.pen; }
    const SPOINT& secondPen() const { return m_second.pen; }

private:
    SPOINT toDevice(const FloatPoint& p) const;
    SPOINT toSecond(const FloatPoint& p) const;
    void beginSegment(bool firstDraws);
    void line(const FloatPoint& end);
    void curve(const FloatPoint& control, const FloatPoint& end);
    void cubic(const FloatPoint& control1, const FloatPoint& control2, const FloatPoint& end);
    void endSubpath();
    void moveTo(const FloatPoint& point);

    // Held by reference, so both must outlive the drawer.
    const PathEdgeSettings& m_settings;
    const PathEdgeTargets& m_targets;
    MATRIX m_matrix;
    EdgeTarget m_primary;
    EdgeTarget m_second;
    RColor* m_lineFill;
    bool m_secondTarget;
    // These three describe the open subpath: beginSegment sets them and endSubpath clears them
    // together.
    bool m_inSubpath = false;
    bool m_fillable = false;
    bool m_stroking = false;
};

PathEdgeDrawer::PathEdgeDrawer(const PathEdgeSettings& settings, const PathEdgeTargets& targets, const SPOINT& last,
                               const SPOINT& secondLast)
    : m_settings(settings),
      m_targets(targets),
      m_matrix(settings.matrix),
      m_lineFill(targets.lineFill),
      m_secondTarget(settings.projection != nullptr)
{
    MATRIX::toFloat(m_matrix);
    m_primary = EdgeTarget{targets.fill, targets.stroker, targets.strokeWidth, last, last};
    // Without a projection the second builders are nulled, which lets beginSegment test the
    // stroker alone; the second pen then comes back as it was given.
    m_second = EdgeTarget{m_secondTarget ? targets.secondFill : nullptr, m_secondTarget ? targets.secondStroker : nullptr,
                          targets.secondStrokeWidth, secondLast, secondLast};
}

SPOINT PathEdgeDrawer::toDevice(const FloatPoint& p) const
{
    FloatPoint out;
    MATRIX::transformFloatPoint(m_matrix, p, out);
    return rounded(out);
}

SPOINT PathEdgeDrawer::toSecond(const FloatPoint& p) const
{
    return rounded(m_settings.projection->project(p));
}

void PathEdgeDrawer::draw(PathCommandWalk& walk)
{
    int32_t command = 0;
    const float* pairs = nullptr;
    while (walk.next(command, pairs)) {
        switch (command) {
        case kPathMoveTo:
        case kPathWideMoveTo:
            moveTo(pairAt(pairs, command == kPathWideMoveTo ? 1 : 0));
            break;
        case kPathLineTo:
        case kPathWideLineTo:
            beginSegment(walk.nextCommandDraws());
            line(pairAt(pairs, command == kPathWideLineTo ? 1 : 0));
            break;
        case kPathCurveTo:
            beginSegment(walk.nextCommandDraws());
            curve(pairAt(pairs, 0), pairAt(pairs, 1));
            break;
        case kPathCubicCurveTo:
            beginSegment(walk.nextCommandDraws());
            cubic(pairAt(pairs, 0), pairAt(pairs, 1), pairAt(pairs, 2));
            break;
        default:
            break;
        }
    }
    endSubpath();
}

// Opens a subpath at its first segment and does nothing for later ones. firstDraws says whether
// the command after that first segment draws: move, line, line is filled, while move, line, move
// is only stroked, and so is a line followed by a no-op and another line.
void PathEdgeDrawer::beginSegment(bool firstDraws)
{
    if (m_inSubpath)
        return;
    m_inSubpath = true;
    m_fillable = m_targets.fill && firstDraws;
    // Taken from the pen, not from a move, so a range that opens with a line starts where the one
    // before ended.
    m_primary.start = m_primary.pen;
    m_second.start = m_second.pen;
    if (m_primary.stroker) {
        m_primary.stroker->setLineStyle(m_primary.strokeWidth, m_lineFill);
        m_stroking = true;
    }
    if (m_second.stroker) {
        m_second.stroker->setLineStyle(m_second.strokeWidth, m_lineFill);
        m_stroking = true;
    }
}

void PathEdgeDrawer::line(const FloatPoint& end)
{
    CURVE segment;
    // Starting from the rounded pen, rather than transforming the start again, keeps neighbouring
    // segments joined exactly.
    CURVE::setLine(segment, m_primary.pen, toDevice(end));
    m_primary.add(segment, m_fillable, true);
    if (m_secondTarget) {
        // The second target projects the path point itself; the first target's device point plays
        // no part.
        CURVE::setLine(segment, m_second.pen, toSecond(end));
        m_second.add(segment, m_fillable, true);
    }
}

void PathEdgeDrawer::curve(const FloatPoint& control, const FloatPoint& end)
{
    CURVE segment;
    CURVE::set(segment, m_primary.pen, toDevice(control), toDevice(end));
    m_primary.add(segment, m_fillable, true);
    if (m_secondTarget) {
        CURVE::set(segment, m_second.pen, toSecond(control), toSecond(end));
        m_second.add(segment, m_fillable, true);
    }
}

void PathEdgeDrawer::cubic(const FloatPoint& control1, const FloatPoint& control2, const FloatPoint& end)
{
    // The cubic is split in path units, from the device pen carried back.
    MATRIX inverse;
    // Pens are kept in device units alone, so the start has to come back through the inverse to
    // stand beside the control points.
    MATRIX::invert(m_matrix, inverse, nullptr);
    MATRIX::toFloat(inverse);
    FloatPoint start;
    MATRIX::transformFloatPoint(inverse, FloatPoint{static_cast<float>(m_primary.pen.x), static_cast<float>(m_primary.pen.y)},
                                start);
    CubicApproximation pieces;
    pieces.measure = m_matrix;
    approximateCubic(CubicCurve{start, control1, control2, end}, 0, static_cast<float>(m_settings.antialiasFactor), pieces);
    for (int32_t i = 0; i < pieces.count; ++i) {
        const QuadraticPiece& piece = pieces.pieces[static_cast<size_t>(i)];
        // Each piece starts at the pen the last one left and reaches both targets; beginSegment
        // has already run once for the whole cubic.
        curve(piece.control, piece.anchor);
    }
}

// With no subpath open the flags are all false and nothing happens, so moves in a row need no test
// of their own.
void PathEdgeDrawer::endSubpath()
{
    if (m_fillable) {
        m_primary.closeFill();
        if (m_secondTarget)
            m_second.closeFill();
    }
    if (m_stroking) {
        if (m_primary.stroker)
            m_primary.stroker->finishStroke();
        if (m_second.stroker)
            m_second.stroker->finishStroke();
    }
    m_inSubpath = m_fillable = m_stroking = false;
}

void PathEdgeDrawer::moveTo(const FloatPoint& point)
{
    // Must come before the pen moves, because closeFill draws its line from the pen.
    endSubpath();
    m_primary.pen = toDevice(point);
    if (m_secondTarget)
        m_second.pen = toSecond(point);
}

} // namespace

void drawPathEdges(const PathStorage& storage, const PathRange& range, const PathEdgeSettings& settings,
                   const PathEdgeTargets& targets, SPOINT& last, SPOINT& secondLast)
{
    PathEdgeDrawer drawer(settings, targets, last, secondLast);
    PathCommandWalk walk(storage, range, settings.swfVersion);
    drawer.draw(walk);
    last = drawer.pen();
    secondLast = drawer.secondPen();
}

} // namespace coreplayer
