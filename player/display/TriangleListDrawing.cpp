/*
 * Turns a triangle list into closed three-sided outlines for edge builders and line strokers.
 * drawTriangleList maps all vertices once, then for each triangle that survives culling sets the
 * current fill and only then adds the edges. Each filled triangle gets a fill object of its own,
 * made through the owner. The second targets receive the same triangles through the projection
 * when the list is untextured. The builders' own fills are put back at the end.
 */
#include "player/display/TriangleListDrawing.h"

#include <cmath>
#include <vector>

#include "player/display/EdgeBuilder.h"
#include "player/display/LineStroker.h"
#include "player/display/PathEdges.h"
#include "player/display/TriangleList.h"
#include "player/geom/Curve.h"
#include "player/geom/SaturatingRound.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/RasterContext.h"

namespace coreplayer {

namespace {

SPOINT rounded(const FloatPoint& p)
{
    return SPOINT{saturatingRound(p.x), saturatingRound(p.y)};
}

void drawOutline(const SPOINT p[3], EdgeBuilder* builder, LineStroker* stroker, int32_t width, RColor* strokeFill)
{
    CURVE sides[3];
    // The modulo closes the outline: the sides run 0 to 1, 1 to 2 and 2 to 0.
    for (int32_t i = 0; i < 3; ++i)
        CURVE::setLine(sides[i], p[i], p[(i + 1) % 3]);
    if (builder) {
        for (const CURVE& side : sides)
            builder->addCurve(side);
    }
    if (stroker) {
        stroker->setLineStyle(width, strokeFill);
        for (const CURVE& side : sides)
            stroker->addSegment(side);
        stroker->finishStroke();
    }
}

void setCurrentFill(const TriangleTargets& targets, RColor* fill)
{
    for (EdgeBuilder* builder : {targets.fill, targets.secondFill}) {
        if (builder)
            builder->fill0 = fill;
    }
}

// Device points of every vertex, and with a projection of an untextured
// list the projected points for the second targets.
struct MappedVertices {
    std::vector<FloatPoint> device;
    std::vector<FloatPoint> second;

    MappedVertices(const TriangleWalk& walk, const MATRIX& matrix, const PathProjection* projection, bool textured)
    {
        // Copied because toFloat converts in place and the caller's matrix must stay as it is.
        MATRIX floatMatrix = matrix;
        MATRIX::toFloat(floatMatrix);
        device.resize(size_t(walk.vertexCount()));
        // second stays empty without a projection or for a textured list, and drawTriangleList
        // takes that as having no second outline.
        if (projection && !textured)
            second.resize(device.size());
        for (int32_t i = 0; i < walk.vertexCount(); ++i) {
            const FloatPoint vertex = walk.vertex(i);
            // A textured list is projected straight into device, so its culling and its texture
            // points both use the projected positions.
            if (projection && textured)
                device[size_t(i)] = projection->project(vertex);
            else
                MATRIX::transformFloatPoint(floatMatrix, vertex, device[size_t(i)]);
            if (!second.empty())
                second[size_t(i)] = projection->project(vertex);
        }
    }
};

} // namespace

RColor* makeTriangleFill(TriangleFillOwner& owner, const RColor& listFill, const TrianglePoint points[3],
                         const TriangleTexel texels[3])
{
    auto* fill = new RColor;
    fill->setTriangleBitmap(listFill, points, texels);
    // A reference into the owner, so the assignment below makes the new fill the head of the
    // owner's chain. The chain then holds the fill, and the caller gets a pointer to that same
    // object.
    RColor*& chain = owner.fillChain();
    fill->setNextInList(chain);
    chain = fill;
    // The post-increment gives each successive fill the next key.
    fill->setDepthKey(owner.ordinal()++);
    fill->prepare(listFill.context());
    return fill;
}

void drawTriangleEdges(const SPOINT points[3], const SPOINT* second, const TriangleTargets& targets)
{
    drawOutline(points, targets.fill, targets.stroker, targets.strokeWidth, targets.strokeFill);
    if (second)
        drawOutline(second, targets.secondFill, targets.secondStroker, targets.secondStrokeWidth, targets.secondStrokeFill);
}

void drawTriangleList(const PathStorage& storage, const TriangleRange& range, const MATRIX& matrix,
                      const PathProjection* projection, const TriangleTargets& targets, TriangleFillOwner& owner)
{
    TriangleWalk walk(storage, range);
    // Remembered because setCurrentFill overwrites fill0 in both builders for each triangle.
    RColor* listFill = targets.fill ? targets.fill->fill0 : nullptr;
    RColor* secondListFill = targets.secondFill ? targets.secondFill->fill0 : nullptr;
    bool textured = false;
    if (listFill) {
        listFill->prepare(owner.rasterContext());
        // Texture values count only when there is a list fill; a list that is only stroked is
        // drawn as untextured.
        textured = walk.uvtComponents() != 0;
        // Texture values with a fill that is no bitmap draw nothing, not even the stroke. No fill0
        // has been changed yet, so there is nothing to put back.
        if (textured && listFill->kind() != RColor::kBitmap)
            return;
    }
    const MappedVertices mapped(walk, matrix, projection, textured);
    const float factor = textured && listFill->context() ? float(listFill->context()->factor()) : 1;
    int32_t index[3];
    while (walk.next(index)) {
        FloatPoint device[3];
        for (int32_t i = 0; i < 3; ++i)
            device[i] = mapped.device[size_t(index[i])];
        // Tested on the points before rounding, and always on device, so a dropped triangle is
        // missing from the second targets too.
        if (!TriangleWalk::survivesCulling(range.culling, device[0], device[1], device[2]))
            continue;
        if (textured) {
            TrianglePoint pixels[3];
            TriangleTexel texels[3];
            for (int32_t i = 0; i < 3; ++i) {
                // Divides the context's factor out of the device points: with a factor of 4, a
                // device x of 10 becomes 2.5.
                pixels[i] = TrianglePoint{device[i].x / factor, device[i].y / factor};
                texels[i] = walk.texel(index[i]);
            }
            setCurrentFill(targets, makeTriangleFill(owner, *listFill, pixels, texels));
        } else if (listFill) {
            setCurrentFill(targets, owner.copyFill(*listFill));
        }
        SPOINT points[3], second[3];
        for (int32_t i = 0; i < 3; ++i) {
            // Rounding depends only on the vertex, so triangles that share one get the same point
            // and their edges meet.
            points[i] = rounded(device[i]);
            if (!mapped.second.empty())
                second[i] = rounded(mapped.second[size_t(index[i])]);
        }
        drawTriangleEdges(points, mapped.second.empty() ? nullptr : second, targets);
    }
    // Puts the list's fill back, as fill0 still points to the last triangle's fill.
    if (targets.fill)
        targets.fill->fill0 = listFill;
    if (targets.secondFill)
        targets.secondFill->fill0 = secondListFill;
}

} // namespace coreplayer
