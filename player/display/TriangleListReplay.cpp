/*
 * Walks a triangle list and sends each surviving triangle to a path sink as a closed outline, or
 * passes the list's arrays in one piece to a mesh builder. On the outline route a textured list
 * first gets one new fill per triangle; the caller's fill vector owns these, and the sink refers
 * to them by number. The fill number and the vector's length move together, so nothing else may
 * add to or shrink the vector while a replay runs.
 */
#include "player/display/TriangleListReplay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "player/display/TriangleList.h"
#include "player/geom/SaturatingRound.h"
#include "player/gpu/GpuDrawing.h"
#include "player/gpu/GpuPathSink.h"
#include "player/gpu/TriangleMeshBuilder.h"
#include "vm/gc/ListData.h"

namespace coreplayer {

namespace {

int32_t roundedTwips(float value)
{
    return saturatingRound(value);
}

// Writes one matrix row from the plane through the three values at the three points. Column 2
// stays 0 because the points have no depth, and the plane's last coefficient goes to column 3.
void setMatrixRow(float* row, const TrianglePoint points[3], double v0, double v1, double v2)
{
    double plane[3];
    trianglePlane(points, v0, v1, v2, plane);
    row[0] = float(plane[0]);
    row[1] = float(plane[1]);
    row[2] = 0;
    row[3] = float(plane[2]);
}

void outline(GpuPathSink& sink, const FloatPoint p[3])
{
    sink.moveTo(roundedTwips(p[0].x), roundedTwips(p[0].y));
    for (int32_t i : {1, 2, 0})
        sink.lineTo(roundedTwips(p[i].x), roundedTwips(p[i].y));
}

// Appends the fill and answers its number; a list whose length is not the
// one counted has been overwritten.
int32_t appendFill(std::vector<std::unique_ptr<GpuFill>>& fills, std::unique_ptr<GpuFill> fill, uint64_t& counted)
{
    fills.push_back(std::move(fill));
    ++counted;
    // The number is the new length, so the first fill in an empty vector is number 1.
    if (fills.size() != counted)
        TVgc::ListData::failLengthCheck();
    if (counted > uint64_t(INT32_MAX))
        TVgc::ListData::failTooLarge();
    return int32_t(counted);
}

} // namespace

std::unique_ptr<GpuFill> makeGpuTriangleFill(const GpuFill& listFill, const FloatPoint points[3],
                                             const TriangleTexel texels[3])
{
    auto fill = std::make_unique<GpuFill>(listFill);
    const TrianglePoint p[3] = {{points[0].x, points[0].y}, {points[1].x, points[1].y}, {points[2].x, points[2].y}};
    fill->perspective = true;
    // The copy brings listFill's matrix along. Clearing it leaves entries 8 to 11 at zero, which
    // the three rows set below do not touch.
    std::fill(std::begin(fill->uvtMatrix), std::end(fill->uvtMatrix), 0.0f);
    setMatrixRow(fill->uvtMatrix, p, texels[0].u, texels[1].u, texels[2].u);
    setMatrixRow(fill->uvtMatrix + 4, p, texels[0].v, texels[1].v, texels[2].v);
    setMatrixRow(fill->uvtMatrix + 12, p, texels[0].t, texels[1].t, texels[2].t);
    return fill;
}

void replayTriangles(const PathStorage& storage, const TriangleRange& range, GpuPathSink& sink, const GpuFill* fill,
                     std::vector<std::unique_ptr<GpuFill>>& fills, bool evenOdd)
{
    TriangleWalk walk(storage, range);
    const bool textured = walk.uvtComponents() != 0;
    if (textured && (!fill || fill->kind != GpuFill::kBitmap))
        return;
    uint64_t counted = fills.size();
    int32_t index[3];
    while (walk.next(index)) {
        const FloatPoint p[3] = {walk.vertex(index[0]), walk.vertex(index[1]), walk.vertex(index[2])};
        // Culling looks at the unrounded points, before outline rounds them.
        if (!TriangleWalk::survivesCulling(range.culling, p[0], p[1], p[2]))
            continue;
        if (textured) {
            const TriangleTexel texels[3] = {walk.texel(index[0]), walk.texel(index[1]), walk.texel(index[2])};
            // The fill has to be chosen before the outline it paints. Growing the vector moves the
            // pointers and not the fills, so fill stays valid even if it points to one of them.
            sink.setFill(appendFill(fills, makeGpuTriangleFill(*fill, p, texels), counted), evenOdd);
        }
        outline(sink, p);
    }
}

std::unique_ptr<GpuMesh> buildTriangleMesh(const PathStorage& storage, const TriangleRange& range, const GpuFill& fill,
                                           TriangleMeshBuilder& builder)
{
    const TriangleWalk walk(storage, range);
    builder.setVertices(walk.vertices(), walk.vertexCount());
    builder.setIndices(walk.indices(), walk.indexCount());
    if (walk.uvtComponents())
        builder.setTextureCoordinates(walk.uvt(), walk.uvtComponents());
    // Culling is handed on here, not applied, so the builder receives every index.
    builder.setCulling(range.culling);
    builder.setFill(fill);
    return builder.build();
}

} // namespace coreplayer
