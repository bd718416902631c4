#pragma once

// How a node drawn in 3-D reaches the stage: its flat picture (the surface
// of its bitmap cache) is a quad in the projection's space, cut at the near
// plane and at the rasterizer's reach, projected to device units and drawn
// there in perspective; stage points go back onto the quad's plane the same
// way. The record keeps what one projection for drawing made (the polygon
// and the planes that map a device point to a surface pixel) so that the
// drawing that follows needs nothing more. Nothing here allocates.

#include <cstdint>

#include "player/geom/Matrix4x4.h"
#include "player/geom/SRect.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/cache/ProjectedSurface.h"

namespace coreplayer {

class PerspectiveProjection;
class RasterContext;
class SBitmapCore;
struct LayerStack;

class Surface3D final : public ProjectedSurface {
public:
    // Four corners and one more vertex for each of the five clipping
    // planes at most.
    static constexpr int32_t kMaxVertices = 10;
    // Device units either side of the origin the rasterizer's edges reach.
    static constexpr float kDeviceLimit = 16382;

    // Maps a device point (X, Y) to the surface: u = (A X + B Y + C) /
    // (G X + H Y + I), v the same with D, E, F; 16.16 surface pixels in
    // software, a fraction of the surface for the GPU.
    struct TextureMapping {
        float abc[3] = {};
        float def[3] = {};
        float ghi[3] = {};
        int32_t umax = 0;
        int32_t vmax = 0;
        float ox = 0;
        float oy = 0;
    };
    // The surface the node was drawn into flat, pixels, and whether a GPU
    // renderer draws it (the mapping then stays in the device's own units
    // and fractions of the surface).
    struct Texture {
        int32_t width = 0;
        int32_t height = 0;
        bool gpu = false;
    };
    // Which limits a polygon's bounds crossed: bit 0 below xmin, 1 above
    // xmax, 2 below ymin, 3 above ymax.
    enum LimitCrossing : uint32_t { kBelowX = 1, kAboveX = 2, kBelowY = 4, kAboveY = 8 };
    struct Limits {
        float xmin, xmax, ymin, ymax;
    };

    Surface3D() = default;
    Surface3D(const Surface3D&) = delete;
    Surface3D& operator=(const Surface3D&) = delete;

    // The node's own 3-D transform, translation in twips, and the one from
    // its twips into the projection's space, which its owner sets before
    // each projection.
    Matrix4x4& objectMatrix() { return m_objectMatrix; }
    Matrix4x4& projectionSpaceMatrix() { return m_projectionSpaceMatrix; }
    void setTexture(const Texture& texture) { m_texture = texture; }

    // As a cache target's projection: the perspective the node is seen
    // through, its twips into that perspective's space, and whether a GPU
    // renderer draws it, set before each validation.
    void setPlacement(PerspectiveProjection* projection, const Matrix4x4& nodeToSpace, bool gpu);
    bool place(const Matrix4x4& fromSurface, int32_t width, int32_t height, SRECT& out) override;
    bool placementChanged() const override { return m_placementChanged; }
    bool draw(RasterContext& context, SBitmapCore* source, RColor* clipChain, const LayerStack* layers) override
    {
        return drawSoftware(context, source, clipChain, layers);
    }

    // The node's bounds (its twips) projected to device units, out to
    // multiples of the projection's factor, after cutting at the near plane
    // (a twentieth of the focal length) and at ±kDeviceLimit. False, out
    // empty, without a projection or for bounds (or a projected polygon)
    // without area; a quad wholly behind the near plane gives the zero
    // rectangle and true. For drawing, the polygon and the
    // mapping are kept.
    bool projectBounds(PerspectiveProjection* projection, const SRECT& bounds, SRECT& out, bool forDrawing);
    const Vector4* vertices() const { return m_vertices; }
    int32_t vertexCount() const { return m_vertexCount; }
    const TextureMapping& mapping() const { return m_mapping; }
    SRECT& projectedBounds() { return m_projectedBounds; }
    // Not empty: stage points outside it miss the node.
    SRECT& hitRectangle() { return m_hitRectangle; }

    // Queues the kept polygon on context filled with source in perspective,
    // under the clip chain and layers. False when nothing is kept or there
    // is no source.
    bool drawSoftware(RasterContext& context, SBitmapCore* source, RColor* clipChain, const LayerStack* layers);
    // The kept mapping, made for a GPU renderer, as the rows of a 4 x 4
    // matrix: a device point (x, y, 0, 1) times it is (u w, v w, w), u and v
    // the fractions of the surface's width and height where the software
    // samples the pixel at (x, y). factor: device units per pixel.
    void gpuMappingMatrix(float factor, float (&out)[16]) const;

    // Sutherland-Hodgman against one axis (0 x, 1 y, 2 z): clipBelow keeps
    // coordinate >= limit, clipAbove <= limit; a vertex on the limit stays
    // and adds nothing. Answers the output count (at most n + 1).
    static int32_t clipBelow(int32_t axis, const Vector4* in, int32_t n, Vector4* out, float limit);
    static int32_t clipAbove(int32_t axis, const Vector4* in, int32_t n, Vector4* out, float limit);
    // Each vertex through the projection's device matrix, x and y divided.
    static void projectVertices(const PerspectiveProjection& projection, Vector4* vertices, int32_t n);
    // The vertices' bounds out to multiples of the projection's factor, their
    // depths widening its range; answers the limits crossed.
    static uint32_t polygonBounds(const Vector4* vertices, int32_t n, SRECT& out, PerspectiveProjection& projection,
                                  const Limits& limits);
    // The planes that send a device point along the eye ray onto the quad
    // P + a U + b V and answer (a, b) times the texture's scales.
    // substitution maps device units into the projection's x / z and y / z:
    // (X + m1) m0 and (Y + m3) m2.
    static TextureMapping textureMapping(const Vector4& P, const Vector4& U, const Vector4& V, const Texture& texture,
                                         const float (&substitution)[4]);
    // A stage point (pixels) onto the plane of a node whose matrix to the
    // projection's space is toProjection, in the node's pixels; without a
    // projection the ray runs straight along z. A matrix that cannot be
    // inverted, or a ray along the plane, meets no point: all NaN.
    static Vector4 unprojectStagePoint(const PerspectiveProjection* projection, const Matrix4x4& toProjection,
                                       float x, float y);

private:
    static int32_t clipToDevice(PerspectiveProjection& projection, Vector4* polygon, Vector4* scratch, int32_t n);

    Matrix4x4 m_objectMatrix;
    Matrix4x4 m_projectionSpaceMatrix;
    PerspectiveProjection* m_placementProjection = nullptr;
    Matrix4x4 m_nodeToSpace;
    bool m_placementGpu = false;
    bool m_placementChanged = true;
    Texture m_texture;
    RColor m_fill;
    REdge m_edges[kMaxVertices];
    Vector4 m_vertices[kMaxVertices];
    int32_t m_vertexCount = 0;
    SRECT m_projectedBounds;
    SRECT m_hitRectangle;
    TextureMapping m_mapping;
};

} // namespace coreplayer
