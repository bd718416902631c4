/*
 * Turns a drawing's packed command records into outline edges, stroke edges and colours on the
 * chains the constructor receives. replay() steps through the records and hands each to a handler;
 * moves and segments pass through m_emitter, which feeds the fill sinks and strokers. Paths and
 * triangle lists bypass the emitter and write to the same builders directly, so they set the
 * builders' fill for themselves and put the open fill back when done. The open fill and the line
 * style are kept as pointers into the list's buffer, which must therefore stay in place for the
 * whole replay.
 */
#include "player/display/DrawingEdgeReplay.h"

#include "player/display/DrawingGeometryReplay.h"
#include "player/display/GraphicsCommandList.h"
#include "player/display/PathCommandWalk.h"
#include "player/display/PathStorage.h"
#include "player/display/Scale9Mapping.h"
#include "player/display/ShapeEdgeWalk.h"
#include "player/display/TriangleList.h"
#include "player/render/raster/REdge.h"

namespace coreplayer {

namespace {

// x lies at the offset and y four bytes after it, so a point takes 8 bytes: a curve's control
// point at 4 puts its end at 12.
SPOINT recordPoint(const uint8_t* record, int32_t byteOffset)
{
    return SPOINT{recordField<int32_t>(record, byteOffset), recordField<int32_t>(record, byteOffset + 4)};
}

// Decides both whether the emitter is given strokers and whether lineStyle() keeps a record. The
// two must agree, or a line could be active with no stroker behind it.
bool strokes(const DrawingEdgeReplay::Settings& settings)
{
    return !settings.fillsOnly && !settings.clipLayer;
}

// Byte 5 marks a fill that colours the strokes of the current line instead of opening an area.
bool isLineFill(const uint8_t* fillRecord)
{
    return fillRecord[5] != 0;
}

// Only a solid fill carries the no-fill byte; a bitmap's byte there says
// that it owns its data.
bool isNoFill(const uint8_t* fillRecord)
{
    return fillRecord[0] == GraphicsCommandList::kSolidFill && fillRecord[4] != 0;
}

} // namespace

FloatPoint DrawingEdgeReplay::GridProjection::project(const FloatPoint& point) const
{
    FloatPoint out;
    m_mapping->mapPointFloat(point, out);
    return out;
}

// The sinks refer to the builders and the emitter points at sinks and strokers, so these members
// depend on their order of declaration. The head of the fill chain is read before any colour is
// added; it marks where the caller's older fills begin.
DrawingEdgeReplay::DrawingEdgeReplay(CorePlayer* player, REdge** edges, RColor** fills, const Settings& settings)
    : m_fills(fills),
      m_firstOldFill(*fills),
      m_settings(settings),
      m_colours(fills, settings.context, settings.colorTransform, settings.matrix, settings.mapping, player),
      m_fill(player, settings.displayList, edges),
      m_mappedFill(player, settings.displayList, edges),
      m_fillSink(m_fill),
      m_mappedFillSink(m_mappedFill),
      m_stroker(player, settings.displayList, edges, settings.antialiasFactor),
      m_mappedStroker(player, settings.displayList, edges, settings.antialiasFactor),
      m_emitter(settings.matrix, settings.mapping,
                DrawingSegmentEmitter::Targets{&m_fillSink, &m_mappedFillSink, strokes(settings) ? &m_stroker : nullptr,
                                               strokes(settings) ? &m_mappedStroker : nullptr},
                settings.antialiasFactor),
      m_projection(settings.mapping)
{
    m_stroker.setCentreLinesOnly(settings.recording);
    m_mappedStroker.setCentreLinesOnly(settings.recording);
    // Without a grid, path() and triangles() leave the mapped builders out of their targets, and
    // the tags, bounds modes and inverse matrix below are not set.
    if (!settings.mapping)
        return;
    // All four builders add to one edge chain, so the tag is what tells the two outlines apart
    // there.
    m_fill.edgeWord = m_stroker.edgeWord = ShapeEdgeWalk::kUnmappedTag;
    m_mappedFill.edgeWord = m_mappedStroker.edgeWord = ShapeEdgeWalk::kMappedTag;
    // Gradient and bitmap fills are fitted to their mapped outline at the
    // end, from the bounds of both outlines in the drawing's space.
    m_fill.boundsMode = EdgeBuilder::kPatternFillBounds;
    m_mappedFill.boundsMode = EdgeBuilder::kStrokeBounds;
    MATRIX inverse;
    // The matrix leads from the drawing to the device; the inverse takes the builders back to the
    // drawing's space for the bounds.
    MATRIX::invert(settings.matrix, inverse, player);
    for (EdgeBuilder* builder : {&m_fill, &m_mappedFill}) {
        builder->matrix = inverse;
        builder->applyMatrix = true;
    }
}

void DrawingEdgeReplay::replay(const GraphicsCommandList& list)
{
    const uint8_t* record = list.buffer();
    // Byte 1 is the record's length in 4-byte words: a 5 moves on by 20 bytes. Records of an
    // unknown type are stepped over by the same rule.
    for (int32_t i = 0; i < list.recordCount(); ++i, record += record[1] * 4) {
        switch (record[0]) {
        case GraphicsCommandList::kMoveTo:
            moveTo(record);
            break;
        case GraphicsCommandList::kLineTo:
        case GraphicsCommandList::kCurveTo:
        case GraphicsCommandList::kCubicTo:
            segment(record);
            break;
        case GraphicsCommandList::kLineStyle:
            lineStyle(record);
            break;
        case GraphicsCommandList::kEndFill:
            endFill();
            break;
        case GraphicsCommandList::kSolidFill:
        case GraphicsCommandList::kGradientFill:
        case GraphicsCommandList::kBitmapFill:
        case GraphicsCommandList::kShaderFill:
            fillRecord(record);
            break;
        case GraphicsCommandList::kPath:
            path(list, record);
            break;
        case GraphicsCommandList::kTriangles:
            triangles(list, record);
            break;
        default:
            break;
        }
    }
    // A fill still open is closed before the line ends. The mapped colours come last, when the
    // outlines that give them their bounds are complete.
    closeOpenFill();
    m_emitter.endLine();
    if (m_settings.mapping)
        m_colours.prepareMapped(m_firstOldFill, false);
}

// Does nothing without an open fill or new segments, so calling it twice in a row is harmless.
// After a move to (0, 0) and lines to (200, 0) and (200, 200), the fill gets an edge back to (0,
// 0), and the emitter then returns to (200, 200), where the next segment starts.
void DrawingEdgeReplay::closeOpenFill()
{
    if (!m_fillColour || !m_subpathHasSegments)
        return;
    m_emitter.closeSubpath();
    m_emitter.moveTo(m_pen);
    m_subpathHasSegments = false;
}

// The close must come before m_pen changes, because it puts the emitter back at the old pen.
void DrawingEdgeReplay::moveTo(const uint8_t* record)
{
    closeOpenFill();
    m_emitter.finishStroke();
    // A separator ahead of a path or triangles leaves the pen.
    if (record[2])
        return;
    m_pen = recordPoint(record, 4);
    m_emitter.moveTo(m_pen);
    m_subpathHasSegments = false;
}

void DrawingEdgeReplay::segment(const uint8_t* record)
{
    switch (record[0]) {
    case GraphicsCommandList::kLineTo:
        m_pen = recordPoint(record, 4);
        m_emitter.emitSegment(nullptr, m_pen, true, false);
        break;
    case GraphicsCommandList::kCurveTo: {
        const SPOINT control = recordPoint(record, 4);
        m_pen = recordPoint(record, 12);
        m_emitter.emitSegment(&control, m_pen, true, false);
        break;
    }
    // Only cubics get here, since replay() sends no fourth type: controls at 4 and 12, end at 20.
    default:
        m_pen = recordPoint(record, 20);
        m_emitter.emitCubic(recordPoint(record, 4), recordPoint(record, 12), m_pen);
    }
    // Set even with no fill open. fillRecord() clears it, so segments drawn before a fill do not
    // cause that fill to be closed.
    m_subpathHasSegments = true;
}

// The old line ends first, under its own style. Its fill record is dropped too, so a new style
// starts with its solid colour until a line fill follows.
void DrawingEdgeReplay::lineStyle(const uint8_t* record)
{
    m_emitter.endLine();
    m_lineRecord = nullptr;
    m_lineFillRecord = nullptr;
    // A thickness the script left out switches the line off; masks and
    // clip layers draw no strokes.
    if (record[2] || !strokes(m_settings))
        return;
    m_lineRecord = record;
    startLine();
}

// Runs for a new style and again when a line fill arrives, which then supplies the colour. The
// result stays in m_line because paths and triangles read the widths and flags from there.
void DrawingEdgeReplay::startLine()
{
    const uint32_t flags = recordField<uint16_t>(m_lineRecord, 6);
    DrawingSegmentEmitter::lineWidth(m_settings.mapping, recordField<uint16_t>(m_lineRecord, 8), flags, m_settings.matrix,
                                     m_settings.antialiasFactor, m_settings.recording, m_line.width, m_line.mappedWidth);
    m_line.flags = flags;
    m_line.miterLimit = recordField<uint16_t>(m_lineRecord, 4);
    m_line.fill = makeLineColour();
    m_emitter.setLine(m_line);
}

// Normally each call adds a new colour. In a clip layer the first call creates the clip fill and
// later calls return it, so "copies" there are one and the same object.
RColor* DrawingEdgeReplay::makeFillColour(const uint8_t* record)
{
    if (!m_settings.clipLayer)
        return m_colours.add(record);
    if (!m_clipFill)
        m_clipFill = m_colours.addClip();
    return m_clipFill;
}

RColor* DrawingEdgeReplay::makeLineColour()
{
    if (m_lineFillRecord)
        return m_colours.add(m_lineFillRecord);
    // The division drops the remainder: a stored 5099 gives 50.
    return m_colours.addSolid(recordField<uint32_t>(m_lineRecord, 12), recordField<uint16_t>(m_lineRecord, 10) / 100);
}

// The order matters: the closing edge still needs the old fill in the builders and in
// m_fillColour, so both are cleared after it.
void DrawingEdgeReplay::endFill()
{
    closeOpenFill();
    setBuilderFills(nullptr, REdge::kEvenOdd);
    m_fillRecord = nullptr;
    m_fillColour = nullptr;
    m_emitter.setFillActive(false);
}

// A line fill restarts the current line and leaves the open fill alone; with no line active it is
// ignored. Any other fill first ends the open one, and a no-fill record stops there.
void DrawingEdgeReplay::fillRecord(const uint8_t* record)
{
    if (isLineFill(record)) {
        if (lineActive()) {
            m_lineFillRecord = record;
            startLine();
        }
        return;
    }
    endFill();
    if (isNoFill(record))
        return;
    m_fillRecord = record;
    m_fillColour = makeFillColour(record);
    setBuilderFills(m_fillColour, REdge::kEvenOdd);
    m_emitter.setFillActive(true);
    // The fill's outline starts where the pen is.
    m_emitter.moveTo(m_pen);
    m_subpathHasSegments = false;
}

// Both outlines share one colour object. Only one side of an edge gets it, and the rule is stored
// with the builder for the edges that follow.
void DrawingEdgeReplay::setBuilderFills(RColor* fill, uint8_t rule)
{
    for (EdgeBuilder* builder : {&m_fill, &m_mappedFill}) {
        builder->fill0 = fill;
        builder->fill1 = nullptr;
        builder->edgeStyle = rule;
    }
}

void DrawingEdgeReplay::setStrokerFlags()
{
    for (StrokeBuilder* stroker : {&m_stroker, &m_mappedStroker})
        stroker->setLineFlags(m_line.flags & ~DrawingSegmentEmitter::kStrokerReservedFlag, m_line.miterLimit);
}

// The argument is not used: the copy is made from the open fill's record, so a fill must be open.
RColor* DrawingEdgeReplay::copyFill(RColor&)
{
    return makeFillColour(m_fillRecord);
}

void DrawingEdgeReplay::path(const GraphicsCommandList& list, const uint8_t* record)
{
    const PathStorage* store = list.geometryStore();
    if (!store)
        return;
    // A path continuing the one before it draws with the same colours, so
    // that the fill rule sees both as one.
    const bool continues = record[24] != 0;
    RColor* fill = nullptr;
    RColor* line = nullptr;
    // With a shared colour under even-odd, a point inside both of two continued paths is crossed
    // twice and stays empty; with separate colours each path would fill it.
    if (m_fillColour)
        fill = continues && m_pathFill ? m_pathFill : copyFill(*m_fillColour);
    if (lineActive())
        line = continues && m_pathLine ? m_pathLine : makeLineColour();
    // Stored even when null, so a path drawn without a fill makes a later continuing path take a
    // fresh copy.
    m_pathFill = fill;
    m_pathLine = line;
    const bool evenOdd = recordField<int32_t>(record, 20) == DrawingGeometryReplay::kEvenOddWinding;
    setBuilderFills(fill, evenOdd ? REdge::kEvenOdd : REdge::kNonZero);
    if (line)
        setStrokerFlags();
    const bool mapped = m_settings.mapping != nullptr;
    PathEdgeSettings settings;
    settings.matrix = m_settings.matrix;
    settings.projection = projection();
    settings.swfVersion = m_settings.swfVersion;
    settings.antialiasFactor = m_settings.antialiasFactor;
    PathEdgeTargets targets;
    targets.fill = fill ? &m_fillSink : nullptr;
    targets.stroker = line ? &m_stroker : nullptr;
    targets.strokeWidth = m_line.width;
    targets.lineFill = line;
    targets.secondFill = fill && mapped ? &m_mappedFillSink : nullptr;
    targets.secondStroker = line && mapped ? &m_mappedStroker : nullptr;
    targets.secondStrokeWidth = m_line.mappedWidth;
    // Every stored path starts after a move to (0, 0).
    SPOINT last, secondLast;
    MATRIX::transformPoint(m_settings.matrix, SPOINT{0, 0}, last);
    secondLast = last;
    if (mapped)
        m_settings.mapping->mapPoint(SPOINT{0, 0}, secondLast);
    drawPathEdges(*store, PathRange::ofRecord(record), settings, targets, last, secondLast);
    // The path's colour and winding rule end with it; later segments use these same builders and
    // need the open fill with even-odd again.
    setBuilderFills(m_fillColour, REdge::kEvenOdd);
}

void DrawingEdgeReplay::triangles(const GraphicsCommandList& list, const uint8_t* record)
{
    const PathStorage* store = list.geometryStore();
    if (!store || (!m_fillColour && !lineActive()))
        return;
    const TriangleRange range = TriangleRange::ofRecord(record);
    RColor* fill = m_fillColour ? copyFill(*m_fillColour) : nullptr;
    RColor* line = lineActive() ? makeLineColour() : nullptr;
    setBuilderFills(fill, REdge::kEvenOdd);
    if (line)
        setStrokerFlags();
    const bool mapped = m_settings.mapping != nullptr;
    // Textured triangles are drawn once, where they are shown: through the
    // grid when there is one.
    const bool texturedOnGrid = mapped && TriangleWalk(*store, range).uvtComponents() != 0;
    TriangleTargets targets;
    // A textured list under a grid uses the mapped builders as its first targets and has no second
    // ones. An untextured list under a grid goes to both pairs.
    targets.fill = fill ? (texturedOnGrid ? &m_mappedFill : &m_fill) : nullptr;
    targets.stroker = line ? (texturedOnGrid ? &m_mappedStroker : &m_stroker) : nullptr;
    targets.strokeWidth = texturedOnGrid ? m_line.mappedWidth : m_line.width;
    targets.strokeFill = line;
    if (mapped && !texturedOnGrid) {
        targets.secondFill = fill ? &m_mappedFill : nullptr;
        targets.secondStroker = line ? &m_mappedStroker : nullptr;
        targets.secondStrokeWidth = m_line.mappedWidth;
        targets.secondStrokeFill = line;
    }
    drawTriangleList(*store, range, m_settings.matrix, projection(), targets, *this);
    // What is drawn after the triangles lies above them.
    if (m_fillColour)
        m_fillColour = copyFill(*m_fillColour);
    // Segments drawn before the triangles keep the earlier colour, while later ones must go to the
    // new copy.
    setBuilderFills(m_fillColour, REdge::kEvenOdd);
}

} // namespace coreplayer
