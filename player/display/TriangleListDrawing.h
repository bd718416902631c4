#pragma once

// Draws a triangle list in software: each triangle that survives culling
// becomes three straight edges for the fill's edge builder and a closed
// stroke for the line stroker. An untextured list fills each triangle with
// a fill of its own, so that overlapping triangles add up instead of
// cancelling; a textured list (a bitmap fill with texture values) gives
// each triangle a textured-triangle fill that maps the bitmap through the
// triangle's perspective.

#include <cstdint>

#include "player/geom/Matrix.h"
#include "player/geom/SPoint.h"
#include "player/render/raster/TriangleSamplers.h"

namespace coreplayer {

class EdgeBuilder;
class LineStroker;
class PathProjection;
class PathStorage;
class RColor;
class RasterContext;
struct TriangleRange;

// Where the outlines go: the fill's edge builder, whose first fill is the
// list's fill, and the stroker with its width (device units) and line fill;
// with a projection the projected outline also goes to the second pair.
struct TriangleTargets {
    EdgeBuilder* fill = nullptr;
    LineStroker* stroker = nullptr;
    int32_t strokeWidth = 0;
    RColor* strokeFill = nullptr;
    EdgeBuilder* secondFill = nullptr;
    LineStroker* secondStroker = nullptr;
    int32_t secondStrokeWidth = 0;
    RColor* secondStrokeFill = nullptr;
};

// The display object the list belongs to, whose fills the triangles' fills
// join.
class TriangleFillOwner {
public:
    virtual ~TriangleFillOwner() = default;
    // The context that paints the object's fills.
    virtual RasterContext* rasterContext() = 0;
    // An untextured triangle's own fill, painted as fill is, already among
    // the object's fills.
    virtual RColor* copyFill(RColor& fill) = 0;
    // The object's fills, newest first, and the order number the next one
    // gets.
    virtual RColor*& fillChain() = 0;
    virtual int32_t& ordinal() = 0;
};

// The edge builders' first fill is theirs again afterwards.
void drawTriangleList(const PathStorage& storage, const TriangleRange& range, const MATRIX& matrix,
                      const PathProjection* projection, const TriangleTargets& targets, TriangleFillOwner& owner);

// One triangle's outline (device units), and, when second is given, the
// same triangle projected for the second targets.
void drawTriangleEdges(const SPOINT points[3], const SPOINT* second, const TriangleTargets& targets);

// A prepared textured-triangle fill for one triangle of a list drawn with
// listFill, a bitmap fill, at the head of the owner's fills; points in
// device pixels.
RColor* makeTriangleFill(TriangleFillOwner& owner, const RColor& listFill, const TrianglePoint points[3],
                         const TriangleTexel texels[3]);

} // namespace coreplayer
