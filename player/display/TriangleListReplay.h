#pragma once

// A script drawing's triangle lists for the GPU renderer: replayed into the
// tessellator's path sink as closed outlines in the drawing's own space, or
// handed whole to the renderer's triangle-mesh builder. A textured triangle
// gets a bitmap fill of its own whose 4 x 4 matrix carries the triangle's
// perspective.

#include <cstdint>
#include <memory>
#include <vector>

#include "player/geom/Matrix.h"
#include "player/render/raster/TriangleSamplers.h"

namespace coreplayer {

class GpuMesh;
class GpuPathSink;
class PathStorage;
class TriangleMeshBuilder;
struct GpuFill;
struct TriangleRange;

// listFill's bitmap, repeat and smoothing, placed by the three points
// (twips) and their (u * t, v * t, t).
std::unique_ptr<GpuFill> makeGpuTriangleFill(const GpuFill& listFill, const FloatPoint points[3],
                                             const TriangleTexel texels[3]);

// Each triangle that survives culling (on the drawing's own points) as a
// closed outline, coordinates rounded. Under texture values each triangle's
// fill is appended to fills and chosen by its number there, counted from 1,
// as sink.setFill(number, evenOdd); texture values without a bitmap fill
// replay nothing.
void replayTriangles(const PathStorage& storage, const TriangleRange& range, GpuPathSink& sink, const GpuFill* fill,
                     std::vector<std::unique_ptr<GpuFill>>& fills, bool evenOdd);

std::unique_ptr<GpuMesh> buildTriangleMesh(const PathStorage& storage, const TriangleRange& range, const GpuFill& fill,
                                           TriangleMeshBuilder& builder);

} // namespace coreplayer
