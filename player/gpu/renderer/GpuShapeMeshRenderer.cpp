/*
 * Draws one shape mesh: it picks a flattening tolerance from the matrix, rebuilds the vertices
 * when that has moved too far, then draws the fills and after them the strokes. The rebuilt flag
 * is handed down the draw, since new positions put triangles and index buffers out of date. Unless
 * the mesh is immediate, its fills come from GL buffers kept between draws, while strokes are
 * drawn from plain arrays. With a scale-9 grid a path can also get a matrix relating its placement
 * through the grid to its plain one.
 */
#include "player/gpu/renderer/GpuShapeMeshRenderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "player/display/Scale9Mapping.h"
#include "player/gpu/renderer/GLRenderer.h"
#include "player/gpu/renderer/GpuDrawState.h"
#include "player/gpu/renderer/GpuScale9.h"
#include "player/gpu/renderer/ProgramKey.h"

namespace coreplayer {

namespace {

GpuStrokeStyle strokeStyleOf(const GpuLineStyle& style)
{
    GpuStrokeStyle stroke;
    stroke.width = style.width;
    stroke.miterLimit = style.miterLimit;
    stroke.startCap = style.startCap;
    stroke.endCap = style.endCap;
    stroke.join = style.join;
    return stroke;
}

// A multiplier of 256 is 1.0, so only a smaller one or a negative offset can lower alpha.
bool fadesAlpha(const GpuDrawState& state)
{
    return state.hasColorTransform()
           && (state.colorTransform.alpha.multiplier < 256 || state.colorTransform.alpha.offset < 0);
}

Scale9Mapping mappingOf(const GpuScale9& grid)
{
    Scale9Mapping mapping;
    // SRECT takes both x sides before both y sides, unlike the order of GpuScale9's fields.
    mapping.grid = SRECT{grid.innerXmin, grid.innerXmax, grid.innerYmin, grid.innerYmax};
    std::copy_n(grid.slices, Scale9Mapping::kCellCount, mapping.cells);
    mapping.inner = grid.toRoot;
    mapping.outer = grid.composite;
    return mapping;
}

} // namespace

// Compares where the plain matrix and the grid put three corners of bounds and gives the affine
// matrix between the two; three points are enough to fix one, rotation and skew included. False
// means the caller needs no extra matrix: the bounds are empty or the two placements agree.
bool GpuShapeMeshRenderer::scale9FillMatrix(const SRECT& bounds, const MATRIX& matrix, const GpuScale9& grid,
                                            MATRIX& out)
{
    if (bounds.isEmpty())
        return false;
    SPOINT placed[3];
    MATRIX::transformCorners(matrix, bounds, placed[0], placed[1], placed[2]);
    SPOINT gridPlaced[3];
    mappingOf(grid).mapCorners(bounds, gridPlaced[0], gridPlaced[1], gridPlaced[2]);
    MATRIX::fromTriangles(gridPlaced, placed, out);
    return !MATRIX::isIdentity(out);
}

// Works on upright rectangles, so out holds only scale and offset. With x placed at 120..320 and
// the grid at 50..150, sx is 2 and tx is 120 - 2 * 50 = 20, which takes 50 to 120 and 150 to 320.
bool GpuShapeMeshRenderer::scale9StrokeMatrix(const SRECT& bounds, const MATRIX& matrix, const GpuScale9& grid,
                                              MATRIX& out)
{
    if (bounds.isEmpty())
        return false;
    SRECT placed;
    MATRIX::transformRect(matrix, bounds, placed);
    SRECT gridPlaced;
    mappingOf(grid).mapRect(bounds, gridPlaced);
    // A side the grid collapses keeps its scale.
    const int32_t gridWidth = gridPlaced.xmax - gridPlaced.xmin;
    const int32_t gridHeight = gridPlaced.ymax - gridPlaced.ymin;
    const float sx = gridWidth ? float(placed.xmax - placed.xmin) / float(gridWidth) : 1.0f;
    const float sy = gridHeight ? float(placed.ymax - placed.ymin) / float(gridHeight) : 1.0f;
    MATRIX::setScaleFloat(out, sx, sy);
    out.tx = placed.xmin - int32_t(std::lrint(sx * float(gridPlaced.xmin)));
    out.ty = placed.ymin - int32_t(std::lrint(sy * float(gridPlaced.ymin)));
    return !MATRIX::isIdentity(out);
}

// Measures only the points the path's triangles use, as positions belongs to the whole mesh. Floor
// and ceiling keep fractional points inside: x 10.4 widens the bounds to 10 and 11.
SRECT GpuShapeMeshRenderer::triangleBounds(const GpuFillPath& path) const
{
    SRECT bounds;
    const GpuPointF* points = m_mesh->positions().data();
    for (uint16_t index : path.triangles()) {
        const GpuPointF p = points[index];
        SRECT::includePoint(bounds, SPOINT{int32_t(std::floor(p.x)), int32_t(std::floor(p.y))});
        SRECT::includePoint(bounds, SPOINT{int32_t(std::ceil(p.x)), int32_t(std::ceil(p.y))});
    }
    return bounds;
}

// Dropping the buffers goes with the flag: from here on fills are drawn from the mesh's arrays.
void GpuShapeMeshRenderer::setImmediate()
{
    m_mesh->setImmediate(true);
    m_positionBuffer.reset();
    m_indexBuffers.clear();
}

uint64_t GpuShapeMeshRenderer::memorySize() const
{
    // Fixed charges for each object, written out rather than taken with sizeof, so they do not
    // follow a change to the classes. The arrays count by capacity, not by elements in use.
    constexpr uint64_t kMeshBytes = 216;
    constexpr uint64_t kEdgeBytes = 32;
    constexpr uint64_t kFillPathBytes = 1000;
    constexpr uint64_t kTrapezoidBytes = 48;
    constexpr uint64_t kLinePathBytes = 112;
    GpuShapeMesh& mesh = *m_mesh;
    uint64_t bytes = kMeshBytes + kEdgeBytes * mesh.edges().capacity()
                     + 8 * (uint64_t(mesh.positions().capacity()) + mesh.normals().capacity()
                            + mesh.fillPaths().capacity() + mesh.linePaths().capacity());
    for (GpuFillPath* path : mesh.fillPaths())
        bytes += kFillPathBytes + kTrapezoidBytes * path->trapezoids().capacity()
                 + 2 * (uint64_t(path->edges().capacity()) + path->triangles().capacity());
    for (const GpuLinePath* path : mesh.linePaths()) {
        if (path)
            bytes += kLinePathBytes + 4 * uint64_t(path->joins().capacity())
                     + 2 * (uint64_t(path->edges().capacity()) + path->hairlineIndices().capacity()
                            + path->triangleIndices().capacity());
    }
    return bytes;
}

bool GpuShapeMeshRenderer::drawDefault(GLRenderer* renderer, const GpuDrawState& state, const GpuScale9* scale9)
{
    return draw(renderer, state, scale9, nullptr);
}

GpuShapeMeshRenderer::FloatMatrix GpuShapeMeshRenderer::floatMatrix(const MATRIX& matrix)
{
    return {float(MATRIX::getA(matrix)), float(MATRIX::getB(matrix)), float(MATRIX::getC(matrix)),
            float(MATRIX::getD(matrix))};
}

// Half a pixel in the shape's units, squared, at the matrix's larger axis scale. At 0.05 pixels a
// twip and superSampling 1, s is 0.0025 and 0.25 / 0.0025 gives about 100, ten twips squared.
int32_t GpuShapeMeshRenderer::toleranceFor(const MATRIX& matrix, int32_t superSampling)
{
    const FloatMatrix m = floatMatrix(matrix);
    const float s = std::max(m.a * m.a + m.b * m.b, m.c * m.c + m.d * m.d);
    // Written this way round so that NaN, like a matrix of zeros, takes the coarsest tolerance.
    if (!(s > 0))
        return kCoarsestTolerance;
    const float halfPixel = float(superSampling) / 2;
    // The cap comes before the cast, so a tiny scale cannot overflow the integer.
    return int32_t(std::min(halfPixel * halfPixel / s, float(kCoarsestTolerance)));
}

// False means no renderer, an invalid mesh, or vertices that could not be built or uploaded; a
// mesh with nothing to paint returns true. An overrideFill replaces the style of every fill path
// and, like the building of a mask, leaves the strokes out.
bool GpuShapeMeshRenderer::draw(GLRenderer* renderer, const GpuDrawState& state, const GpuScale9* scale9,
                        GpuFillStyle* overrideFill)
{
    if (!renderer || !valid())
        return false;
    const bool strokes = !overrideFill && m_mesh->hasLinePaths() && !renderer->isBuildingMask();
    if ((m_mesh->fillPaths().empty() && !strokes) || m_mesh->isEmpty())
        return true;
    bool rebuilt = false;
    const int32_t tolerance = std::max(toleranceFor(state.matrix, renderer->superSampling()), m_minTolerance);
    if (!updateVertices(tolerance, rebuilt))
        return false;
    if (!immediate() && !uploadPositions(*renderer, rebuilt))
        return false;
    drawFills(*renderer, state, scale9, overrideFill, rebuilt);
    if (strokes)
        drawStrokes(*renderer, state, scale9, tolerance, rebuilt);
    return true;
}

bool GpuShapeMeshRenderer::updateVertices(int32_t tolerance, bool& rebuilt)
{
    // Within a factor of four of the last build's tolerance (two of the
    // scale) the flattening stays finer than half a pixel or at most twice
    // too fine.
    rebuilt = m_lastTolerance == -1 || tolerance < (m_lastTolerance >> 2) || tolerance > (m_lastTolerance << 2);
    // After a build at 100, tolerances from 25 to 400 keep the vertices.
    if (!rebuilt)
        return true;
    if (!m_mesh->buildVertices(float(tolerance))) {
        m_minTolerance = 0;
        return false;
    }
    // Set only after a build that worked, so a failed one is tried again by the next draw at that
    // tolerance.
    m_lastTolerance = tolerance;
    return true;
}

bool GpuShapeMeshRenderer::uploadPositions(GLRenderer& renderer, bool rebuilt)
{
    // A buffer whose GL object went with a lost context is made again.
    if (m_positionBuffer && !m_positionBuffer->hasBuffer())
        m_positionBuffer.reset();
    if (!rebuilt && m_positionBuffer)
        return true;
    if (!m_positionBuffer)
        m_positionBuffer = renderer.createBuffer();
    m_positionBuffer->setVertices(int32_t(m_mesh->vertexCount()), 2, int32_t(sizeof(float)),
                                  m_mesh->positions().data());
    if (renderer.checkGLErrors() != GL_OUT_OF_MEMORY)
        return true;
    // GL kept nothing of it: the next draw fills a new one.
    m_positionBuffer.reset();
    return false;
}

void GpuShapeMeshRenderer::drawFills(GLRenderer& renderer, const GpuDrawState& state, const GpuScale9* scale9,
                             GpuFillStyle* overrideFill, bool rebuilt)
{
    m_indexBuffers.resize(m_mesh->fillPaths().count());
    for (uint32_t i = 0; i < m_mesh->fillPaths().count(); ++i) {
        GpuFillPath& path = *m_mesh->fillPaths()[i];
        GpuFillStyle* style = overrideFill ? overrideFill : m_mesh->fill(uint32_t(path.styleIndex()));
        if (!style)
            continue;
        // New positions make old triangles wrong, and the index buffer has to go with them, since
        // keepIndexBuffer reuses one that is still alive without looking at its contents.
        if (rebuilt || path.triangles().empty()) {
            path.triangulate();
            m_indexBuffers[i].reset();
        }
        if (path.triangles().empty())
            continue;
        if (!immediate() && !keepIndexBuffer(renderer, i))
            return;
        MATRIX gridMatrix;
        const bool mapped = scale9 && scale9FillMatrix(triangleBounds(path), state.matrix, *scale9, gridMatrix);
        if (!renderer.prepareFill(state, scale9, ProgramKey::kFill, style, nullptr, kBlendNone,
                                  mapped ? &gridMatrix : nullptr))
            continue;
        if (immediate())
            renderer.drawTriangles(&m_mesh->positions().data()->x, nullptr, path.triangles().data(),
                                   int32_t(path.triangles().count()));
        else
            renderer.drawMesh(*m_positionBuffer, *m_indexBuffers[i]);
    }
}

// A buffer is kept while its GL object lives; one lost with its context is filled again from the
// triangles, which stay in the mesh.
bool GpuShapeMeshRenderer::keepIndexBuffer(GLRenderer& renderer, uint32_t path)
{
    std::unique_ptr<GLBufferObject>& buffer = m_indexBuffers[path];
    if (buffer && buffer->hasBuffer())
        return true;
    const GpuArray<uint16_t>& triangles = m_mesh->fillPaths()[path]->triangles();
    buffer = renderer.createBuffer();
    buffer->setIndices(int32_t(triangles.count()), triangles.data());
    if (renderer.checkGLErrors() != GL_OUT_OF_MEMORY)
        return true;
    buffer.reset();
    return false;
}

// Widens the anchors' bounds by half the width in whole units: width 25 adds 12 to each side.
// Without anchors the default rectangle comes back.
SRECT GpuShapeMeshRenderer::strokeBounds(const GpuLinePath& path, const GpuLineStyle& style)
{
    SRECT bounds;
    GpuIntRect anchors;
    if (!path.bounds(anchors))
        return bounds;
    const int32_t half = int32_t(style.width / 2);
    return SRECT{anchors.xMin - half, anchors.xMax + half, anchors.yMin - half, anchors.yMax + half};
}

// Gives one answer for all strokes of the mesh: a single translucent fill, or a colour transform
// that lowers alpha, counts for every path.
bool GpuShapeMeshRenderer::strokesNeedUniqueDepth(const GLRenderer& renderer, const GpuDrawState& state) const
{
    bool translucent = fadesAlpha(state);
    for (const GpuLinePath* path : m_mesh->linePaths()) {
        const GpuLineStyle* style = path ? m_mesh->line(uint32_t(path->styleIndex())) : nullptr;
        if (style && style->fill && style->fill->translucent)
            translucent = true;
    }
    return renderer.blendNeedsLayer(&state.blendModes, translucent);
}

float GpuShapeMeshRenderer::strokeWidthScale(const GpuLineStyle& style, const FloatMatrix& m, float superSampling)
{
    switch (style.noScale) {
    case GpuLineStyle::kNoVerticalScale:
        return m.a + m.c;
    case GpuLineStyle::kNoHorizontalScale:
        return m.b + m.d;
    case GpuLineStyle::kNoVerticalScale | GpuLineStyle::kNoHorizontalScale:
        // Twips to position units, whatever the matrix.
        return superSampling * 0.05f;
    // The length of the mapped vector (1, 1) over the square root of 2. With a and d 0.05 and no
    // skew that is 0.0707 * 0.7071 = 0.05.
    default:
        return std::sqrt((m.a + m.c) * (m.a + m.c) + (m.b + m.d) * (m.b + m.d)) * 0.70710677f;
    }
}

void GpuShapeMeshRenderer::drawStrokes(GLRenderer& renderer, const GpuDrawState& state, const GpuScale9* scale9,
                               int32_t tolerance, bool rebuilt)
{
    // Joins and caps overlap the stroke's body: at one fresh depth for the
    // whole stroke no pixel blends twice.
    const bool uniqueDepth = strokesNeedUniqueDepth(renderer, state);
    const FloatMatrix m = floatMatrix(state.matrix);
    const float determinant = m.a * m.d - m.b * m.c;
    // A matrix that flattens the plane has no inverse, and the strokes are left out.
    if (determinant == 0)
        return;
    const GpuAffine forward{m.a, m.b, m.c, m.d, 0, 0};
    const GpuAffine inverse{m.d / determinant, -m.b / determinant, -m.c / determinant, m.a / determinant, 0, 0};
    const StrokeDraw draw{renderer, state,  scale9,  tolerance,
                          rebuilt,  uniqueDepth, forward, inverse, float(renderer.superSampling())};
    for (GpuLinePath* path : m_mesh->linePaths()) {
        GpuLineStyle* style = path ? m_mesh->line(uint32_t(path->styleIndex())) : nullptr;
        if (path && !path->edges().empty() && style && style->fill)
            drawStroke(draw, *path, *style, m);
    }
}

void GpuShapeMeshRenderer::drawStroke(const StrokeDraw& draw, GpuLinePath& path, GpuLineStyle& style, const FloatMatrix& m)
{
    GLRenderer& renderer = draw.renderer;
    // A pixel is superSampling units wide. At scale 0.05 and superSampling 1, width 30 comes to
    // 1.5 and is a hairline; width 60 comes to 3 and is drawn as triangles.
    const float widthScale = strokeWidthScale(style, m, draw.superSampling);
    // At most two pixels wide: GL's lines draw it.
    const bool hairline = widthScale * style.width <= 2 * draw.superSampling;
    const GpuStrokeStyle stroke = strokeStyleOf(style);
    path.expand(stroke, draw.rebuilt, hairline, float(draw.tolerance));
    const GpuArray<uint16_t>& indices = hairline ? path.hairlineIndices() : path.triangleIndices();
    if (indices.empty())
        return;
    // Begun only after the last early return, and ended even when prepareFill fails, so the two
    // calls stay paired.
    if (draw.uniqueDepth)
        renderer.beginUniqueDepth();
    const int32_t kind = hairline ? ProgramKey::kWideHairline : ProgramKey::kExtruded;
    MATRIX gridMatrix;
    const bool mapped = draw.scale9 && scale9StrokeMatrix(strokeBounds(path, style), draw.state.matrix, *draw.scale9,
                                                          gridMatrix);
    if (renderer.prepareFill(draw.state, draw.scale9, kind, style.fill.get(), &style, kBlendNone,
                             mapped ? &gridMatrix : nullptr)) {
        const float* points = &m_mesh->positions().data()->x;
        if (hairline) {
            renderer.drawLines(points, indices.data(), int32_t(indices.count()));
        } else {
            renderer.drawTriangles(points, &m_mesh->normals().data()->x, indices.data(), int32_t(indices.count()));
            // Relies on the fill and depth set up above, so it has to come before endUniqueDepth.
            drawDrawTimeGeometry(draw, path, stroke, widthScale);
        }
    }
    if (draw.uniqueDepth)
        renderer.endUniqueDepth();
}

// Draws the part of a stroke that depends on the current matrix and width scale. It is made anew
// for each draw in local arrays and not stored with the mesh; hairlines do not get here.
void GpuShapeMeshRenderer::drawDrawTimeGeometry(const StrokeDraw& draw, const GpuLinePath& path, const GpuStrokeStyle& stroke,
                                        float widthScale)
{
    GpuArray<GpuPointF> points;
    GpuArray<GpuPointF> pointNormals;
    GpuArray<uint16_t> indices;
    if (!path.addDrawTimeGeometry(stroke, draw.matrix, draw.inverse, widthScale, points, pointNormals, indices)
        || indices.empty())
        return;
    draw.renderer.drawTriangles(&points.data()->x, &pointNormals.data()->x, indices.data(),
                                int32_t(indices.count()));
}

} // namespace coreplayer
