/*
 * Keeps a vertex buffer's shape and takes its uploads: doubles are narrowed to floats and passed
 * to upload, which here stores nothing and succeeds. setShape has to come before uploadDoubles,
 * which needs the vertex size.
 */
#include "player/gpu/device3d/DeviceVertexBuffer.h"

#include <algorithm>
#include <vector>

namespace coreplayer {

DeviceVertexBuffer::DeviceVertexBuffer(Context3DDevice* device, int32_t bufferUsage, int32_t instancesPerElement)
    : DeviceResource(device), m_bufferUsage(bufferUsage), m_instancesPerElement(instancesPerElement)
{
}

bool DeviceVertexBuffer::upload(const void*, int32_t, int32_t)
{
    return true;
}

bool DeviceVertexBuffer::uploadDoubles(const double* values, int32_t startVertex, int32_t numVertices)
{
    // Sets how many doubles are read: 3 vertices of 5 dwords take 15, and a negative vertex count
    // takes none.
    const size_t count = size_t(std::max(numVertices, 0)) * size_t(m_dwordsPerVertex);
    std::vector<float> floats(values, values + count);
    return upload(floats.data(), startVertex, numVertices);
}

void DeviceVertexBuffer::setShape(int32_t count, int32_t dwordsPerVertex)
{
    m_count = count;
    m_dwordsPerVertex = dwordsPerVertex;
    m_missing.reset(count);
}

} // namespace coreplayer
