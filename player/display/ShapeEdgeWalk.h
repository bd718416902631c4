#pragma once

// Turns the records of a shape, a morph shape at its ratio or a glyph
// outline into a display object's edge chain and fill chain for the scan
// converter: fill-style changes choose the fills of the edges that follow,
// line styles start and end strokes (handed to a line stroker), a clipping
// mask becomes one clip fill without strokes, and a morph's start and end
// records are walked in step and interpolated. Under a scale-9 grid every
// edge and stroke is built twice: as drawn (tag kUnmappedTag) and through
// the grid (tag kMappedTag).
//
// The walk reads through a ShapeParser set up by the caller; new fill
// records are prepended to the fill chain, which the caller owns with the
// edges.

#include <cstdint>

#include "player/geom/ColorTransform.h"
#include "player/geom/Curve.h"

namespace coreplayer {

class CorePlayer;
class LineStroker;
class RColor;
class RasterContext;
class ShapeParser;
struct REdge;
struct Scale9Mapping;

class ShapeEdgeWalk {
public:
    // The edges' tags under a scale-9 grid.
    static constexpr uint16_t kMappedTag = 2;
    static constexpr uint16_t kUnmappedTag = 5;

    ShapeEdgeWalk(CorePlayer* player, REdge** edges, RColor** fills);

    // Options, set before a build.
    // The object is a clipping mask: one clip fill, no strokes.
    bool clipLayer = false;
    // Glyph outlines fill by the non-zero rule.
    bool glyphOutlines = false;
    const Scale9Mapping* mapping = nullptr;
    // Strokes go nowhere while null; the mapped one is used with a mapping.
    LineStroker* stroker = nullptr;
    LineStroker* mappedStroker = nullptr;

    // Reads the style block first when parseStyles is set, else only the
    // index sizes. False when the style block cannot be read or the reader
    // ran past its data (its error flag tells).
    bool buildShape(ShapeParser& reader, bool parseStyles, bool noStrokes);
    // The reader stands at the morph data: the offset of the end records,
    // the morph styles, the start records. A bad offset aborts the player.
    bool buildMorph(ShapeParser& reader);
    // With replaceFills every fill entry becomes one new opaque clip fill;
    // every line entry loses its fill either way.
    void useClipFill(ShapeParser& reader, bool replaceFills);
    // A solid fill of the ARGB colour under the transform, prepended to the
    // fill chain with order number count, which goes up by one; prepared
    // when the context paints.
    RColor* addSolidFill(uint32_t argb, const ColorTransform* transform, int32_t& count, RasterContext* context);

private:
    class Pass;

    CorePlayer* m_player;
    REdge** m_edges;
    RColor** m_fills;
};

} // namespace coreplayer
