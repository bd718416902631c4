#pragma once

// The renderer's draw operations: each runs the current layer's deferred
// clears, hands its vertices to GL through the attribute shadow and issues
// one draw call for the program a prepare made current. While drawing is
// skipped each answers true without touching GL. The operations that
// prepare for themselves (a polygon, a whole texture, a coloured
// rectangle) go through the prepare operations first.

#include <cstdint>

#include "player/geom/SRect.h"
#include "player/gpu/renderer/AttributeShadow.h"

namespace coreplayer {

class FillPreparer;
class GLBufferObject;
class GPUTextureSource;
class GpuDrawHost;
struct GpuDrawState;

class DrawSubmitter {
public:
    static constexpr int32_t kMinPolygonPoints = 3;
    static constexpr int32_t kMaxPolygonPoints = 16;

    DrawSubmitter(GpuDrawHost& host, FillPreparer& preparer) : m_host(host), m_preparer(preparer) {}
    DrawSubmitter(const DrawSubmitter&) = delete;
    DrawSubmitter& operator=(const DrawSubmitter&) = delete;

    bool drawUnitQuad();
    bool drawRect(float xmin, float ymin, float xmax, float ymax);
    // An outline through the two opposite corners: a line loop, or a strip
    // whose vertices the program pushes out along their normals.
    bool drawFrameRect(bool hairline, float x0, float y0, float x1, float y1);
    bool drawLine(float x0, float y0, float x1, float y1, bool hairline);
    // Two-float positions with 16-bit indices.
    bool drawLines(const float* positions, const uint16_t* indices, int32_t count);
    bool drawTriangles(const float* positions, const float* normals, const uint16_t* indices, int32_t count);
    // Triangles of the index buffer over the position buffer; GL's arrays
    // are unknown to the shadow afterwards.
    bool drawMesh(GLBufferObject& positionBuffer, GLBufferObject& indexBuffer);
    // Four floats a vertex: pixel offset, then place in the unit square.
    bool drawTriangles4(const float* vertices, int32_t count);
    // colours: four bytes a vertex, or null.
    bool drawTexturedTriangles(const float* positions, const float* textureCoordinates, const uint8_t* colours,
                               const uint16_t* indices, int32_t count);
    // Vertices of x, y, u, v, t floats; indices null for a plain list. cull:
    // 0 none, negative front faces, positive back faces.
    bool drawUVTTriangles(const float* vertices, int32_t count, const uint16_t* indices, int32_t indexCount,
                          int32_t cull);
    // A convex polygon of 3 to 16 points, four floats apart, painted with
    // the texture through a 4 x 4 matrix.
    bool drawPolygon(GPUTextureSource* texture, const GpuDrawState& state, int32_t count, const float* points,
                     const float* textureMatrix);
    // The texture's content at a scale, upside down when flipped.
    bool drawTexture(GPUTextureSource* texture, const GpuDrawState& state, float scale, bool flip);
    // A rectangle of target pixels in one colour, written as it is.
    bool fillRect(const SRECT& rect, uint32_t argb);

    AttributeShadow& attributes() { return m_attributes; }

private:
    // Clears done; false while drawing is skipped.
    bool begin();
    void positions(const float* pointer, int32_t components, int32_t stride = 0);
    void finish();

    GpuDrawHost& m_host;
    FillPreparer& m_preparer;
    AttributeShadow m_attributes;
    // Kept in place so that their pointers stay what GL was told.
    float m_rect[8] = {};
    float m_frame[36] = {};
    float m_frameNormals[36] = {};
    float m_line[8] = {};
    float m_lineNormals[8] = {};
    float m_polygon[2 * kMaxPolygonPoints] = {};
};

} // namespace coreplayer
