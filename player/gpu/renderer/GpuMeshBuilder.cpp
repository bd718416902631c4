/*
 * Collects pointers to a triangle list through its setters, then copies the data into a new
 * GpuTriangleMesh in buildMesh. The caller's arrays and fill must stay alive until that call
 * returns, since the setters copy nothing. Indices are checked against the vertex count only at
 * build time, so the setters may come in any order. clear runs after every build, so a second
 * build without new vertices and fill gives null.
 */
#include "player/gpu/renderer/GpuMeshBuilder.h"

#include "player/gpu/GpuPathSink.h"
#include "player/gpu/renderer/FillPreparer.h"
#include "player/gpu/renderer/GpuBitmapFill.h"
#include "player/gpu/renderer/GpuStyleValues.h"

namespace coreplayer {

void GpuMeshBuilder::setVertices(const float* xy, int32_t vertexCount)
{
    m_vertices = xy;
    m_vertexCount = vertexCount;
}

void GpuMeshBuilder::setIndices(const int32_t* indices, int32_t count)
{
    m_indices = count > 0 ? indices : nullptr;
    m_indexCount = count > 0 ? count : 0;
}

void GpuMeshBuilder::setTextureCoordinates(const float* values, int32_t components)
{
    const bool kept = values && (components == 2 || components == 3);
    m_uvt = kept ? values : nullptr;
    m_perspective = kept && components == 3;
}

void GpuMeshBuilder::setCulling(int32_t culling)
{
    m_culling = culling;
}

void GpuMeshBuilder::setFill(const GpuFill& fill)
{
    m_fill = &fill;
}

void GpuMeshBuilder::clear()
{
    m_vertices = nullptr;
    m_vertexCount = 0;
    m_uvt = nullptr;
    m_perspective = false;
    m_indices = nullptr;
    m_indexCount = 0;
    m_culling = 0;
    m_fill = nullptr;
}

std::unique_ptr<GpuTriangleMesh> GpuMeshBuilder::buildMesh()
{
    std::unique_ptr<GpuTriangleMesh> mesh;
    if (m_vertices && m_vertexCount > 0 && m_fill)
        mesh = makeMesh();
    clear();
    return mesh;
}

std::unique_ptr<GpuTriangleMesh> GpuMeshBuilder::makeMesh() const
{
    // Without an index list the vertices are taken in order. A list with no usable triangle still
    // makes an indexed mesh, with no indices in it.
    const int32_t usable = m_indices ? usableIndexCount() : 0;
    const bool expanded = m_indices && m_vertexCount > kMaxIndexedVertices;
    GpuArray<uint16_t> indices;
    GpuArray<GpuMeshVertex> vertices;
    if (expanded) {
        // One vertex per index: 70000 vertices and 300 usable indices give 300 vertices and no
        // index array.
        vertices.reserve(uint32_t(usable));
        for (int32_t i = 0; i < usable; ++i)
            vertices.append(vertexAt(m_indices[i]));
    } else {
        indices.reserve(uint32_t(usable));
        for (int32_t i = 0; i < usable; ++i)
            indices.append(uint16_t(m_indices[i]));
        vertices.reserve(uint32_t(m_vertexCount));
        for (int32_t i = 0; i < m_vertexCount; ++i)
            vertices.append(vertexAt(i));
    }
    const bool indexed = m_indices && !expanded;
    return std::make_unique<GpuTriangleMesh>(makeFill(), m_culling, std::move(vertices), std::move(indices), indexed);
}

int32_t GpuMeshBuilder::usableIndexCount() const
{
    int32_t end = 0;
    while (end < m_indexCount && m_indices[end] >= 0 && m_indices[end] < m_vertexCount)
        ++end;
    // With 10 vertices, indices 0 1 2 3 12 stop at end 4, and 4 - 4 % 3 leaves 3.
    return end - end % 3;
}

GpuMeshVertex GpuMeshBuilder::vertexAt(int32_t i) const
{
    // t stays 1 unless three components were given.
    GpuMeshVertex vertex{m_vertices[2 * i], m_vertices[2 * i + 1], 0, 0, 1};
    if (m_perspective) {
        vertex.u = m_uvt[3 * i];
        vertex.v = m_uvt[3 * i + 1];
        vertex.t = m_uvt[3 * i + 2];
    } else if (m_uvt) {
        vertex.u = m_uvt[2 * i];
        vertex.v = m_uvt[2 * i + 1];
    }
    return vertex;
}

std::unique_ptr<GpuFillStyle> GpuMeshBuilder::makeFill() const
{
    std::unique_ptr<GpuFillStyle> fill = GpuStyleValues::fillStyle(*m_fill);
    // Per-vertex coordinates already place the bitmap, so the fill's own matrix gives way to the
    // identity. Fills of other kinds stay as they were made.
    if (m_uvt && fill->kind == GpuFillStyle::kBitmap) {
        auto& bitmap = static_cast<GpuBitmapFill&>(*fill);
        float identity[16];
        FillPreparer::setIdentity4x4(identity);
        bitmap.setMatrix4(identity);
        bitmap.perVertexUvt = 1;
    }
    return fill;
}

} // namespace coreplayer
