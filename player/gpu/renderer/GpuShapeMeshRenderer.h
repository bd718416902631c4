#pragma once

// Draws one built shape mesh through the GL renderer and keeps what its
// draws share: the GL buffers its positions and fill triangles stay in
// between draws, and the tolerance of its last vertex build. Built once,
// drawn at any transform: a draw picks the flattening tolerance from the
// on-screen scale and builds the vertices again only when that scale moved
// by more than a factor of two either way. An immediate mesh draws from
// client memory and keeps no buffer.

#include <cstdint>
#include <memory>
#include <vector>

#include "player/geom/Matrix.h"
#include "player/gpu/renderer/GLBufferObject.h"
#include "player/gpu/renderer/GpuFillStyle.h"
#include "player/gpu/renderer/GpuLineStyle.h"
#include "player/gpu/tess/GpuShapeMesh.h"

namespace coreplayer {

class GLRenderer;
struct GpuDrawState;
struct GpuScale9;

class GpuShapeMeshRenderer {
public:
    // The coarsest flattening: what a matrix that shrinks the shape to
    // nothing asks for.
    static constexpr int32_t kCoarsestTolerance = 0x1000000;

    explicit GpuShapeMeshRenderer(std::unique_ptr<GpuShapeMesh> mesh) : m_mesh(std::move(mesh)) {}
    GpuShapeMeshRenderer(const GpuShapeMeshRenderer&) = delete;
    GpuShapeMeshRenderer& operator=(const GpuShapeMeshRenderer&) = delete;

    // Without an override fill.
    bool drawDefault(GLRenderer* renderer, const GpuDrawState& state, const GpuScale9* scale9);
    // The override fill paints every fill path and no stroke is drawn. False
    // without a renderer, for a mesh whose vertex build failed once, when
    // the build fails now or when GL ran out of memory for a buffer.
    bool draw(GLRenderer* renderer, const GpuDrawState& state, const GpuScale9* scale9, GpuFillStyle* overrideFill);

    GpuShapeMesh& mesh() const { return *m_mesh; }
    // Bytes by capacities, fixed costs a mesh, a path and an element, so
    // that a budget keeps as many shapes on every machine. GPU buffers and
    // style objects are not counted.
    uint64_t memorySize() const;
    // Client memory from now on: the buffers go.
    void setImmediate();

    // The tolerance of the last vertex build, -1 before the first.
    int32_t lastTolerance() const { return m_lastTolerance; }
    // False for good once a vertex build failed.
    bool valid() const { return m_minTolerance >= 1; }
    const GLBufferObject* positionBuffer() const { return m_positionBuffer.get(); }

    // The square of half a pixel in shape units under the matrix, at
    // superSampling units a pixel.
    static int32_t toleranceFor(const MATRIX& matrix, int32_t superSampling);

    // Under a scale-9 grid the vertices are placed by the grid's cells, but
    // a fill's gradient or bitmap would still follow the object's matrix:
    // these give the matrix that carries the grid's placement of the
    // bounds (twips) onto the matrix's, so that the paint stretches with
    // the shape. False when that is the identity or the bounds are empty.
    // Fills: through three corners.
    static bool scale9FillMatrix(const SRECT& bounds, const MATRIX& matrix, const GpuScale9& grid, MATRIX& out);
    // Strokes: rectangle onto rectangle, scale and offset only.
    static bool scale9StrokeMatrix(const SRECT& bounds, const MATRIX& matrix, const GpuScale9& grid, MATRIX& out);

private:
    struct FloatMatrix {
        float a, b, c, d;
    };
    // What every stroke of one draw shares.
    struct StrokeDraw {
        GLRenderer& renderer;
        const GpuDrawState& state;
        const GpuScale9* scale9;
        int32_t tolerance;
        bool rebuilt;
        bool uniqueDepth;
        GpuAffine matrix;
        GpuAffine inverse;
        float superSampling = 1;
    };

    // False when the build failed; rebuilt tells whether one happened.
    bool updateVertices(int32_t tolerance, bool& rebuilt);
    // False when GL ran out of memory for the positions.
    bool uploadPositions(GLRenderer& renderer, bool rebuilt);
    void drawFills(GLRenderer& renderer, const GpuDrawState& state, const GpuScale9* scale9,
                   GpuFillStyle* overrideFill, bool rebuilt);
    // False when GL ran out of memory for the path's indices.
    bool keepIndexBuffer(GLRenderer& renderer, uint32_t path);
    void drawStrokes(GLRenderer& renderer, const GpuDrawState& state, const GpuScale9* scale9, int32_t tolerance,
                     bool rebuilt);
    void drawStroke(const StrokeDraw& draw, GpuLinePath& path, GpuLineStyle& style, const FloatMatrix& matrix);
    // Square caps and miters, which depend on the on-screen width.
    static void drawDrawTimeGeometry(const StrokeDraw& draw, const GpuLinePath& path, const GpuStrokeStyle& stroke,
                                     float widthScale);
    // The fill path's triangle vertices, whole twips outwards.
    SRECT triangleBounds(const GpuFillPath& path) const;
    // The stroke's anchors grown by half its width, twips.
    static SRECT strokeBounds(const GpuLinePath& path, const GpuLineStyle& style);
    bool strokesNeedUniqueDepth(const GLRenderer& renderer, const GpuDrawState& state) const;
    static float strokeWidthScale(const GpuLineStyle& style, const FloatMatrix& matrix, float superSampling);
    static FloatMatrix floatMatrix(const MATRIX& matrix);

    bool immediate() const { return m_mesh->immediate(); }

    std::unique_ptr<GpuShapeMesh> m_mesh;
    std::unique_ptr<GLBufferObject> m_positionBuffer;
    // By fill path.
    std::vector<std::unique_ptr<GLBufferObject>> m_indexBuffers;
    int32_t m_lastTolerance = -1;
    int32_t m_minTolerance = 1;
};

} // namespace coreplayer
