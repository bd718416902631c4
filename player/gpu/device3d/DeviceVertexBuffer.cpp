#include "player/gpu/device3d/DeviceVertexBuffer.h"

namespace coreplayer {

DeviceVertexBuffer::DeviceVertexBuffer(Context3DDevice* device, int32_t bufferUsage, int32_t instancesPerElement)
    : DeviceResource(device), m_bufferUsage(bufferUsage), m_instancesPerElement(instancesPerElement)
{
}

bool DeviceVertexBuffer::upload(const void*, int32_t, int32_t)
{
    return true;
}

void DeviceVertexBuffer::setShape(int32_t count, int32_t dwordsPerVertex)
{
    m_count = count;
    m_dwordsPerVertex = dwordsPerVertex;
    m_missing.reset(count);
}

} // namespace coreplayer
