/*
 * Carries each segment of a drawing from its own space to device units and hands it to the fill's
 * sink and the stroker, with a second copy for the mapped pair under a scale-9 grid. It keeps one
 * pen in three forms (source, device, mapped) that must move together, so a segment is built from
 * the old pens before any of them is updated. Cubics and closing lines end up in emitSegment too.
 * Strokes open lazily: setLine stores a style, the next segment starts the stroke, and
 * finishStroke, endLine or another setLine ends it.
 */
#include "player/display/DrawingSegmentEmitter.h"

#include <cmath>

#include "player/display/CubicCurve.h"
#include "player/display/EdgeBuilder.h"
#include "player/display/GraphicsCommandList.h"
#include "player/display/LineStroker.h"
#include "player/display/Scale9Mapping.h"
#include "player/geom/SaturatingRound.h"

namespace coreplayer {

namespace {

// Line style scale modes.
constexpr uint32_t kScaleNormal = 0;
constexpr uint32_t kScaleVertical = 2;
constexpr uint32_t kScaleHorizontal = 4;
constexpr int32_t kTwipsPerPixel = 20;

int32_t midpoint(int32_t a, int32_t b)
{
    // The sum is taken in 64 bits so that two large coordinates do not overflow. The shift rounds
    // down, so 0 and 3 give 1, while 0 and -3 give -2.
    return static_cast<int32_t>((int64_t{a} + b) >> 1);
}

SPOINT rounded(const FloatPoint& p)
{
    return SPOINT{saturatingRound(p.x), saturatingRound(p.y)};
}

FloatPoint toFloat(const SPOINT& p)
{
    // A float holds whole numbers exactly up to 16,777,216; beyond that a coordinate may be
    // rounded, which is one reason emitCubic ends on the integer anchor.
    return FloatPoint{static_cast<float>(p.x), static_cast<float>(p.y)};
}

} // namespace

void EdgeBuilderSink::addCurve(const CURVE& curve)
{
    m_builder.addCurve(curve);
}

DrawingSegmentEmitter::DrawingSegmentEmitter(const MATRIX& matrix, const Scale9Mapping* mapping, const Targets& targets,
                                             int32_t antialiasFactor)
    : m_matrix(matrix), m_mapping(mapping), m_targets(targets), m_antialiasFactor(antialiasFactor)
{
    // Puts the device pens where the matrix and the mapping take the starting source pen, so a
    // segment that comes before any moveTo still begins at a transformed point.
    toDevice(m_sourcePen, m_pen, m_mappedPen);
}

void DrawingSegmentEmitter::lineWidth(const Scale9Mapping* mapping, int32_t width, uint32_t lineFlags, const MATRIX& matrix,
                                      int32_t antialiasFactor, bool recording, int32_t& outWidth, int32_t& outMappedWidth)
{
    // With a mapping or a recording the flags' scale mode is ignored. Otherwise the two one-way
    // modes send the vector (width, width) through the matrix without its translation and take one
    // component of the result.
    const uint32_t mode = recording || mapping ? kScaleNormal : lineFlags & GraphicsCommandList::kScaleModeMask;
    SPOINT spread;
    switch (mode) {
    case kScaleNormal:
        outWidth = MATRIX::scaleLength(matrix, width);
        break;
    case kScaleVertical:
        MATRIX::deltaTransformPoint(matrix, SPOINT{width, width}, spread);
        outWidth = spread.x;
        break;
    case kScaleHorizontal:
        MATRIX::deltaTransformPoint(matrix, SPOINT{width, width}, spread);
        outWidth = spread.y;
        break;
    default:
        // Any other mode leaves the matrix out and converts twips straight to device units: 40
        // twips at a factor of 4 give 40 * 4 / 20 = 8.
        outWidth = static_cast<int32_t>(int64_t{width} * antialiasFactor / kTwipsPerPixel);
    }
    outMappedWidth = mapping ? mapping->mapLength(width) : outWidth;
    if (outWidth <= 0)
        outWidth = 1;
    if (outMappedWidth <= 0)
        outMappedWidth = 1;
}

void DrawingSegmentEmitter::toDevice(const SPOINT& point, SPOINT& device, SPOINT& mapped) const
{
    MATRIX::transformPoint(m_matrix, point, device);
    // The mapping takes the point in the drawing's space, not the device point. Without one, both
    // results are equal, so the mapped pen is always set.
    if (m_mapping)
        m_mapping->mapPoint(point, mapped);
    else
        mapped = device;
}

CURVE DrawingSegmentEmitter::segment(const SPOINT& from, const SPOINT* control, const SPOINT& to)
{
    CURVE curve;
    curve.anchor1 = from;
    curve.anchor2 = to;
    curve.isLine = control == nullptr;
    // A line still gets a control point, halfway between its ends, so code that reads the control
    // of any curve finds a usable one.
    curve.control = control ? *control : SPOINT{midpoint(from.x, to.x), midpoint(from.y, to.y)};
    return curve;
}

void DrawingSegmentEmitter::moveTo(const SPOINT& point)
{
    // Moving the pen neither ends a stroke nor closes a fill; the caller has to do that first,
    // since the old subpath start is lost here.
    m_sourcePen = m_start = point;
    toDevice(point, m_pen, m_mappedPen);
}

void DrawingSegmentEmitter::setLine(const LineStyle& style)
{
    // The stroke in progress belongs to the old style and is ended before the style is replaced.
    finishStroke();
    m_line = style;
    m_lineActive = true;
}

void DrawingSegmentEmitter::endLine()
{
    finishStroke();
    m_lineActive = false;
}

void DrawingSegmentEmitter::setFillActive(bool active)
{
    m_fillActive = active;
    m_fillReceivedEdges = false;
}

void DrawingSegmentEmitter::startStroke()
{
    const uint32_t flags = m_line.flags & ~kStrokerReservedFlag;
    m_targets.stroker->setLineFlags(flags, m_line.miterLimit);
    m_targets.stroker->setLineStyle(m_line.width, m_line.fill);
    if (m_mapping && m_targets.mappedStroker) {
        m_targets.mappedStroker->setLineFlags(flags, m_line.miterLimit);
        m_targets.mappedStroker->setLineStyle(m_line.mappedWidth, m_line.fill);
    }
    m_strokeStarted = true;
}

bool DrawingSegmentEmitter::emitSegment(const SPOINT* control, const SPOINT& anchor, bool updatePen, bool skipStroke)
{
    SPOINT deviceControl, mappedControl;
    if (control)
        toDevice(*control, deviceControl, mappedControl);
    // The comparison uses the drawing's own coordinates, so two different points that round to the
    // same device point do not count as closing the subpath.
    const bool endsAtStart = anchor.x == m_start.x && anchor.y == m_start.y;
    SPOINT deviceAnchor, mappedAnchor;
    toDevice(anchor, deviceAnchor, mappedAnchor);
    const CURVE device = segment(m_pen, control ? &deviceControl : nullptr, deviceAnchor);
    const CURVE mapped = segment(m_mappedPen, control ? &mappedControl : nullptr, mappedAnchor);
    const bool mappedTargets = m_mapping != nullptr;
    if (m_lineActive && m_targets.stroker) {
        // The stroke is started even when skipStroke then keeps this segment out of it. With no
        // stroker, m_strokeStarted stays false, which is what lets finishStroke use the pointer
        // without a test.
        if (!m_strokeStarted)
            startStroke();
        if (!skipStroke) {
            m_targets.stroker->addSegment(device);
            if (mappedTargets && m_targets.mappedStroker)
                m_targets.mappedStroker->addSegment(mapped);
        }
    }
    if (m_fillActive && m_targets.fill) {
        m_targets.fill->addCurve(device);
        if (mappedTargets && m_targets.mappedFill)
            m_targets.mappedFill->addCurve(mapped);
        m_fillReceivedEdges = true;
    }
    // When the pen is not updated, the next segment starts from the same point as this one.
    if (updatePen) {
        m_sourcePen = anchor;
        m_pen = deviceAnchor;
        m_mappedPen = mappedAnchor;
    }
    return endsAtStart;
}

void DrawingSegmentEmitter::emitCubic(const SPOINT& control1, const SPOINT& control2, const SPOINT& anchor)
{
    CubicApproximation pieces;
    pieces.measure = m_matrix;
    const CubicCurve cubic{toFloat(m_sourcePen), toFloat(control1), toFloat(control2), toFloat(anchor)};
    // The cubic is cut up in the drawing's space, starting at the source pen, while the matrix is
    // passed along as the measure. Each piece then goes through emitSegment, which moves the pen
    // to where the next one begins.
    approximateCubic(cubic, 0, static_cast<float>(m_antialiasFactor), pieces);
    for (int32_t i = 0; i < pieces.count; ++i) {
        const QuadraticPiece& piece = pieces.pieces[static_cast<size_t>(i)];
        const SPOINT control = rounded(piece.control);
        // The last piece lands on the anchor itself, whatever the rounding.
        emitSegment(&control, i + 1 == pieces.count ? anchor : rounded(piece.anchor), true, false);
    }
}

void DrawingSegmentEmitter::closeSubpath()
{
    // If the pen is already back at the start, no zero-length segment is sent.
    if (m_sourcePen.x != m_start.x || m_sourcePen.y != m_start.y)
        emitSegment(nullptr, m_start, true, true);
}

void DrawingSegmentEmitter::finishStroke()
{
    if (!m_strokeStarted)
        return;
    m_targets.stroker->finishStroke();
    if (m_mapping && m_targets.mappedStroker)
        m_targets.mappedStroker->finishStroke();
    m_strokeStarted = false;
}

} // namespace coreplayer
