/*
 * Turns shape and morph records into raster edges, strokes and a chain of fills. buildShape and
 * buildMorph read one record at a time: a change record switches the fills or the line in a Pass,
 * and an edge record is then added under the styles in force. Under a scale-9 mapping the edges go
 * on in two copies, as drawn and as mapped, and the bounds of both outlines are gathered for
 * refitting gradient and bitmap fills. Styles must be simplified before records look them up, and
 * an open stroke must be finished before the walk ends.
 */
#include "player/display/ShapeEdgeWalk.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "player/core/player/CorePlayer.h"
#include "player/display/EdgeBuilder.h"
#include "player/display/LineStroker.h"
#include "player/display/Scale9Mapping.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"
#include "player/swf/ShapeParser.h"

namespace coreplayer {

namespace {

// ratio is 16.16, so 0 gives start and 65536 gives end; the product needs 64 bits. From 100 to 200
// at 32768 the result is 150.
int32_t morphed(int32_t start, int32_t end, int32_t ratio)
{
    return static_cast<int32_t>(start + (((int64_t{end} - start) * ratio + 0x8000) >> 16));
}

SPOINT morphed(const SPOINT& start, const SPOINT& end, int32_t ratio)
{
    return SPOINT{morphed(start.x, end.x, ratio), morphed(start.y, end.y, ratio)};
}

CURVE morphed(const CURVE& start, const CURVE& end, int32_t ratio)
{
    // An edge straight in one outline and curved in the other has to be morphed as a curve, or its
    // bend would be lost.
    const uint8_t isLine = start.isLine && end.isLine;
    return CURVE{morphed(start.anchor1, end.anchor1, ratio), morphed(start.control, end.control, ratio),
                 morphed(start.anchor2, end.anchor2, ratio), isLine};
}

// b and c within 1/4096 of 0, a and d positive.
bool isPlainPositiveScale(const MATRIX& m)
{
    if (m.isFloat())
        return std::fabs(m.fb()) <= 1.0f / 4096 && std::fabs(m.fc()) <= 1.0f / 4096 && m.fa() > 0 && m.fd() > 0;
    // In 16.16 a value of 16 is the same 1/4096 as in the float test.
    return std::abs(m.b) <= 16 && std::abs(m.c) <= 16 && m.a > 0 && m.d > 0;
}

bool isPatternFill(const RColor& fill)
{
    return fill.kind() == RColor::kGradient || fill.kind() == RColor::kBitmap;
}

void prepareIfPainting(RColor& fill, RasterContext* context)
{
    if (context && context->hasDestination())
        fill.prepare(context);
}

// A reader's pen carried through a scale-9 mapping, so that each edge has
// its mapped copy.
class MappedPen {
public:
    explicit MappedPen(const Scale9Mapping* mapping) : m_mapping(mapping) {}

    // After a change record: the pen may have moved.
    void follow(const ShapeParser& reader)
    {
        if (m_mapping)
            m_mapping->mapPoint(SPOINT{reader.penX(), reader.penY()}, m_pen);
    }
    // After an edge record: the edge from the old pen to the new one.
    CURVE edge(const ShapeParser& reader, const CURVE& drawn)
    {
        CURVE out;
        // follow overwrites m_pen, so the old pen is saved first. A mapping is required here: the
        // curved case uses it without a test.
        const SPOINT from = m_pen;
        follow(reader);
        if (drawn.isLine) {
            CURVE::setLine(out, from, m_pen);
        } else {
            SPOINT control;
            m_mapping->mapPoint(reader.shapeControl(), control);
            CURVE::set(out, from, control, m_pen);
        }
        return out;
    }

private:
    const Scale9Mapping* m_mapping;
    SPOINT m_pen;
};

} // namespace

// The builders and strokers of one walk and the fills and stroke in force.
class ShapeEdgeWalk::Pass {
public:
    Pass(ShapeEdgeWalk& walk, ShapeParser& reader)
        : m_walk(walk), m_reader(reader), m_firstOldFill(*walk.m_fills),
          m_fill(walk.m_player, reader.displayList(), walk.m_edges),
          m_mappedFill(walk.m_player, reader.displayList(), walk.m_edges)
    {
        if (!walk.mapping)
            return;
        m_fill.edgeWord = kUnmappedTag;
        m_mappedFill.edgeWord = kMappedTag;
        // Gradient and bitmap fills are fitted to their mapped outline at
        // the end: the bounds of both outlines are gathered, in shape space
        // unless the shape is only scaled.
        m_fill.boundsMode = EdgeBuilder::kPatternFillBounds;
        m_mappedFill.boundsMode = EdgeBuilder::kStrokeBounds;
        // The later mapRect can express a scale and a move between upright boxes, but no rotation.
        // For a rotated or skewed shape the bounds are therefore gathered in shape space, through
        // the inverse matrix.
        m_boundsInDeviceSpace = isPlainPositiveScale(reader.matrix());
        if (!m_boundsInDeviceSpace) {
            MATRIX inverse;
            MATRIX::invert(reader.matrix(), inverse, walk.m_player);
            for (EdgeBuilder* builder : {&m_fill, &m_mappedFill}) {
                builder->matrix = inverse;
                builder->applyMatrix = true;
            }
        }
    }

    // Under a mapping, the gradient and bitmap fills of this walk that
    // received edges get the matrix that carries their outline's bounds
    // onto the mapped outline's, and are prepared with it.
    void fitFillsToMapping()
    {
        if (!m_walk.mapping)
            return;
        for (RColor* fill = *m_walk.m_fills; fill && fill != m_firstOldFill; fill = fill->nextInList()) {
            if (!isPatternFill(*fill))
                continue;
            const RColor::Bounds& bounds = fill->bounds();
            if (bounds.fill.isEmpty() || bounds.stroke.isEmpty())
                continue;
            // Drawn bounds of 0..100 and mapped bounds of 50..250 give a scale of 2 and a move of
            // 50. What was prepared with the earlier matrix is released before the fill is
            // rebuilt.
            MATRIX cell;
            MATRIX::mapRect(bounds.fill, bounds.stroke, cell, m_walk.m_player);
            fill->releasePrepared();
            m_reader.buildFill(*fill, true, &cell, m_boundsInDeviceSpace);
        }
    }

    // fill1 alone moves to fill0: an edge always has its first fill.
    void setFills(RColor* fill0, RColor* fill1)
    {
        if (!fill0) {
            fill0 = fill1;
            fill1 = nullptr;
        }
        // An edge with one fill follows the non-zero rule in glyph outlines and even-odd
        // otherwise. Both builders get the same fills and rule, so the two outlines are filled
        // alike.
        const int32_t rule = fill1 ? REdge::kTwoFill : m_walk.glyphOutlines ? REdge::kNonZero : REdge::kEvenOdd;
        for (EdgeBuilder* builder : {&m_fill, &m_mappedFill}) {
            builder->fill0 = fill0;
            builder->fill1 = fill1;
            builder->edgeStyle = rule;
        }
        // With neither fill set, addEdge passes over the builders but can still stroke.
        m_filling = fill0 != nullptr;
    }

    void startStroke(const ShapeParser::LineStyleEntry& line)
    {
        finishStrokes();
        for (LineStroker* stroker : strokers()) {
            if (!stroker)
                continue;
            stroker->setLineFlags(line.lineFlags, line.miterLimit);
            stroker->setLineStyle(line.width, line.fill);
        }
        m_stroking = true;
    }

    void finishStrokes()
    {
        // A repeated call does nothing, so the walk can call this at each move or line change and
        // again at the end.
        if (!m_stroking)
            return;
        for (LineStroker* stroker : strokers())
            if (stroker)
                stroker->finishStroke();
        m_stroking = false;
    }

    // mapped is used only under a mapping.
    void addEdge(const CURVE& drawn, const CURVE& mapped)
    {
        if (m_filling) {
            m_fill.addCurve(drawn);
            if (m_walk.mapping)
                m_mappedFill.addCurve(mapped);
        }
        if (!m_stroking)
            return;
        if (m_walk.stroker)
            m_walk.stroker->addSegment(drawn);
        if (m_walk.mapping && m_walk.mappedStroker)
            m_walk.mappedStroker->addSegment(mapped);
    }

private:
    std::array<LineStroker*, 2> strokers() const
    {
        return {m_walk.stroker, m_walk.mapping ? m_walk.mappedStroker : nullptr};
    }

    ShapeEdgeWalk& m_walk;
    ShapeParser& m_reader;
    // The chain's head before the walk: the fills after it are older.
    RColor* m_firstOldFill;
    bool m_boundsInDeviceSpace = true;
    EdgeBuilder m_fill;
    EdgeBuilder m_mappedFill;
    bool m_filling = false;
    bool m_stroking = false;
};

ShapeEdgeWalk::ShapeEdgeWalk(CorePlayer* player, REdge** edges, RColor** fills)
    : m_player(player), m_edges(edges), m_fills(fills)
{
}

bool ShapeEdgeWalk::buildShape(ShapeParser& reader, bool parseStyles, bool noStrokes)
{
    reader.fillChainTarget = m_fills;
    SwfStream& stream = reader.stream();
    if (parseStyles) {
        if (!reader.readStyleArrays())
            return false;
    } else {
        // Without style arrays the data starts with two 4-bit numbers, the widths in bits of the
        // fill and line indices in the change records, 0 to 15 each.
        stream.resetBits();
        reader.fillBits = stream.readUBits(4);
        reader.lineBits = stream.readUBits(4);
    }
    // A clipping mask draws only the area it covers; without strokes lines
    // lose their fills. New style blocks are treated as the first.
    const auto simplifyStyles = [&] {
        // noStrokes wins when both are set: the lines lose their fills, but the shape's own fills
        // stay.
        if (noStrokes)
            useClipFill(reader, false);
        else if (clipLayer)
            useClipFill(reader, true);
    };
    if (parseStyles)
        simplifyStyles();
    Pass pass(*this, reader);
    MappedPen mappedPen(mapping);
    // The mapped pen must start from the reader's pen, since a mapping need not leave the origin
    // in place.
    mappedPen.follow(reader);
    for (;;) {
        CURVE curve;
        const int kind = reader.readShapeRecord(curve);
        if (kind == ShapeParser::kEndOfShape)
            break;
        if (kind == 0) {
            // The reader's pen is already at the edge's end here, while mappedPen still holds its
            // start.
            pass.addEdge(curve, mapping ? mappedPen.edge(reader, curve) : curve);
            continue;
        }
        mappedPen.follow(reader);
        // New styles are simplified before the lookups below, which would otherwise hand the pass
        // the styles as read.
        if (kind & ShapeParser::kNewStyles)
            simplifyStyles();
        if (kind & (ShapeParser::kFill0 | ShapeParser::kFill1))
            pass.setFills(reader.fill(reader.fill0Index()), reader.fill(reader.fill1Index()));
        if (kind & (ShapeParser::kMoveTo | ShapeParser::kLine)) {
            // A move ends the stroke even when the line style stays the same, so the current line
            // is looked up again and started afresh.
            pass.finishStrokes();
            const ShapeParser::LineStyleEntry& line = reader.line(reader.lineIndex());
            if (line.fill && !noStrokes)
                pass.startStroke(line);
        }
    }
    pass.finishStrokes();
    pass.fitFillsToMapping();
    stream.alignToByte();
    if (stream.position() > stream.dataLength())
        stream.setError();
    return !reader.error();
}

bool ShapeEdgeWalk::buildMorph(ShapeParser& reader)
{
    SwfStream& stream = reader.stream();
    const uint32_t offset = stream.readU32();
    if (stream.error())
        return false;
    // The offset counts from the byte after its own field: if that is position 120, an offset of
    // 300 puts the end records at 420. The 64-bit sum cannot wrap and slip under the length check.
    const int64_t endStart = int64_t{stream.position()} + offset;
    if ((offset & 0x80000000u) || endStart > stream.dataLength()) {
        m_player->setAborting(true);
        return false;
    }
    ShapeParser endReader(reader.movie(), reader.displayList(), stream.data(), static_cast<int32_t>(endStart),
                          stream.dataLength(), reader.matrix());
    // The end records only move the pen; their style indices mean nothing.
    endReader.lenientIndices = true;
    SwfStream& endStream = endReader.stream();
    endStream.resetBits();
    endReader.fillBits = endStream.readUBits(4);
    endReader.lineBits = endStream.readUBits(4);
    if (m_player->life().aborting)
        return false;
    reader.fillChainTarget = m_fills;
    if (!reader.readMorphStyleArrays(static_cast<int32_t>(endStart)))
        return false;
    if (clipLayer)
        useClipFill(reader, true);
    // The index widths of the start outline follow the morph style arrays in the stream, so they
    // cannot be read earlier.
    stream.resetBits();
    reader.fillBits = stream.readUBits(4);
    reader.lineBits = stream.readUBits(4);

    Pass pass(*this, reader);
    MappedPen mappedPen(mapping), mappedEndPen(mapping);
    mappedPen.follow(reader);
    mappedEndPen.follow(endReader);
    for (;;) {
        CURVE start;
        const int kind = reader.readShapeRecord(start);
        if (kind == ShapeParser::kEndOfShape)
            break;
        if (kind != 0) {
            mappedPen.follow(reader);
            if (kind & (ShapeParser::kMoveTo | ShapeParser::kLine)) {
                pass.finishStrokes();
                const ShapeParser::LineStyleEntry& line = reader.line(reader.lineIndex());
                // Unlike in buildShape, a line of width 0 is not stroked.
                if (line.fill && line.width != 0)
                    pass.startStroke(line);
            }
            if (kind & (ShapeParser::kFill0 | ShapeParser::kFill1)) {
                RColor* fill0 = reader.fill(reader.fill0Index());
                RColor* fill1 = reader.fill(reader.fill1Index());
                // The same fill on both sides is passed as one, so setFills picks a rule for a
                // single fill.
                pass.setFills(fill0, fill1 == fill0 ? nullptr : fill1);
            }
            continue;
        }
        // The end outline may move its pen where the start one does not:
        // one change record is passed over, a second one is broken data.
        CURVE end;
        if (endReader.readShapeRecord(end) != 0) {
            // The record passed over may have moved the pen, and the next mapped end edge must
            // start from there.
            mappedEndPen.follow(endReader);
            if (endReader.readShapeRecord(end) != 0) {
                stream.setError();
                break;
            }
        }
        const int32_t ratio = reader.morphRatio;
        if (mapping) {
            // Each outline is mapped before the two are blended, so a point takes the cell it lies
            // in within its own outline, not the cell of the blended point.
            const CURVE mappedStart = mappedPen.edge(reader, start);
            const CURVE mappedEnd = mappedEndPen.edge(endReader, end);
            pass.addEdge(morphed(start, end, ratio), morphed(mappedStart, mappedEnd, ratio));
        } else {
            const CURVE drawn = morphed(start, end, ratio);
            pass.addEdge(drawn, drawn);
        }
    }
    pass.finishStrokes();
    pass.fitFillsToMapping();
    stream.alignToByte();
    return !reader.error();
}

void ShapeEdgeWalk::useClipFill(ShapeParser& reader, bool replaceFills)
{
    if (replaceFills) {
        // One clip fill is shared by the reader's fill indices but linked into the chain once, so
        // it must be freed through the chain, not per index.
        auto* clip = new RColor;
        clip->setKind(RColor::kClip);
        clip->setNextInList(*m_fills);
        *m_fills = clip;
        prepareIfPainting(*clip, reader.rasterContext);
        for (int32_t i = 1; i <= reader.fillCount(); ++i)
            reader.setFill(i, clip);
    }
    // This runs whatever replaceFills says: a line with a null fill is one that buildShape and
    // buildMorph do not stroke.
    for (int32_t i = 1; i <= reader.lineCount(); ++i)
        reader.setLineFill(i, nullptr);
}

RColor* ShapeEdgeWalk::addSolidFill(uint32_t argb, const ColorTransform* transform, int32_t& count,
                                    RasterContext* context)
{
    auto* fill = new RColor;
    fill->setNextInList(*m_fills);
    *m_fills = fill;
    // The key is the count before it grows: starting from 0, successive fills get 0, 1, 2.
    fill->setDepthKey(count);
    // 0x80ff4000 is passed as red 255, green 64, blue 0 and alpha 128. A transform without flags
    // is treated like none.
    fill->setSolid(transform && transform->flags ? transform : nullptr, int32_t(argb >> 16 & 0xff),
                   int32_t(argb >> 8 & 0xff), int32_t(argb & 0xff), int32_t(argb >> 24));
    prepareIfPainting(*fill, context);
    ++count;
    return fill;
}

} // namespace coreplayer
