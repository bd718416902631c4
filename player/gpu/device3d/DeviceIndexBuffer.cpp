/*
 * Narrows indices to 16 bits and keeps the smallest and largest value seen. setCount fixes the
 * size; both copy methods then go through startCopy, which bounds the count, and noteIndex, which
 * widens the extremes.
 */
#include "player/gpu/device3d/DeviceIndexBuffer.h"

#include <algorithm>
#include <vector>

namespace coreplayer {

DeviceIndexBuffer::DeviceIndexBuffer(Context3DDevice* device, int32_t bufferUsage)
    : DeviceResource(device), m_bufferUsage(bufferUsage)
{
}

bool DeviceIndexBuffer::upload(const uint16_t*, int32_t, int32_t)
{
    return true;
}

bool DeviceIndexBuffer::uploadInts(const uint32_t* indices, int32_t start, int32_t count)
{
    std::vector<uint16_t> narrowed(size_t(std::max(count, 0)));
    // The copy refuses a negative or too large count, and upload is then not reached. The max
    // above only keeps a negative count from wrapping to a huge vector size.
    return copyIndices32(indices, narrowed.data(), count) && upload(narrowed.data(), start, count);
}

void DeviceIndexBuffer::setCount(int32_t count)
{
    m_count = count;
    m_missing.reset(count);
    m_minIndex = 0;
    m_maxIndex = 0;
}

bool DeviceIndexBuffer::startCopy(int32_t n)
{
    if (n < 0 || n > m_count)
        return false;
    // Only a copy of the full count restarts the extremes. A partial one can only widen them, so
    // they may span more than the buffer holds.
    if (n == m_count) {
        m_minIndex = 65535;
        m_maxIndex = 0;
    }
    return true;
}

void DeviceIndexBuffer::noteIndex(uint16_t index)
{
    m_minIndex = std::min(m_minIndex, index);
    m_maxIndex = std::max(m_maxIndex, index);
}

bool DeviceIndexBuffer::copyIndices16(const uint16_t* source, uint16_t* destination, int32_t n)
{
    if (!startCopy(n))
        return false;
    for (int32_t i = 0; i < n; ++i) {
        noteIndex(source[i]);
        if (destination)
            destination[i] = source[i];
    }
    return true;
}

bool DeviceIndexBuffer::copyIndices32(const uint32_t* source, uint16_t* destination, int32_t n)
{
    if (!startCopy(n))
        return false;
    for (int32_t i = 0; i < n; ++i) {
        // 65537 becomes 1, and the extremes record that 1.
        const uint16_t index = uint16_t(source[i]);
        noteIndex(index);
        if (destination)
            destination[i] = index;
    }
    return true;
}

} // namespace coreplayer
