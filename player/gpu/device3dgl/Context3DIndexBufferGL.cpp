/*
 * Allocation sizes the GL storage at two bytes an index and keeps the base class's count in step
 * with it. Both upload entry points check only their source pointer, then hand a copying function
 * to one shared routine, which checks the range, fills 16-bit indices and writes the matching
 * bytes to storage. An upload therefore needs a device and an allocation that succeeded.
 */
#include "player/gpu/device3dgl/Context3DIndexBufferGL.h"

#include <vector>

#include "player/gpu/device3dgl/Context3DDeviceGL.h"

namespace coreplayer {

namespace {

constexpr int32_t kShadowIndices = 16384;

} // namespace

Context3DIndexBufferGL::Context3DIndexBufferGL(Context3DDeviceGL* device, int32_t count, int32_t bufferUsage)
    : DeviceIndexBuffer(device, bufferUsage)
{
    allocate(count);
}

Context3DIndexBufferGL::~Context3DIndexBufferGL()
{
    m_storage.release(glDevice());
}

// The storage is released before the base class detaches, because the release takes the device
// pointer that the base class holds.
void Context3DIndexBufferGL::detach()
{
    m_storage.release(glDevice());
    DeviceIndexBuffer::detach();
}

Context3DDeviceGL* Context3DIndexBufferGL::glDevice() const
{
    return static_cast<Context3DDeviceGL*>(device());
}

bool Context3DIndexBufferGL::allocate(int32_t count)
{
    if (count == this->count() && isValid())
        return true;
    if (count <= 0 || !glDevice())
        return false;
    setCount(count);
    if (m_storage.allocate(*glDevice(), GL_ELEMENT_ARRAY_BUFFER, uint32_t(count) * 2, glBufferUsage(bufferUsage()),
                           count < kShadowIndices))
        return true;
    // With the count back at zero, uploadWith() refuses any range that holds an index.
    setCount(0);
    return false;
}

template <typename Copy>
bool Context3DIndexBufferGL::uploadWith(int32_t first, int32_t n, Copy copy)
{
    // The sum is taken in 64 bits so that a large first cannot wrap past the check. With a count
    // of 100, first 90 accepts n 10 and refuses 11.
    if (!glDevice() || first < 0 || n < 0 || int64_t(first) + n > count())
        return false;
    if (uint8_t* memory = m_storage.writableMemory()) {
        // Shadow or client memory: the indices land in place.
        if (!copy(reinterpret_cast<uint16_t*>(memory) + first))
            return false;
        return m_storage.write(*glDevice(), id(), uint32_t(first) * 2, memory + size_t(first) * 2, uint32_t(n) * 2);
    }
    // The copy goes to a temporary first, so a refused copy leaves the GL storage untouched.
    std::vector<uint16_t> narrowed(static_cast<size_t>(n));
    if (!copy(narrowed.data()))
        return false;
    return m_storage.write(*glDevice(), id(), uint32_t(first) * 2, reinterpret_cast<const uint8_t*>(narrowed.data()),
                           uint32_t(n) * 2);
}

bool Context3DIndexBufferGL::uploadShorts(const uint16_t* data, int32_t first, int32_t n)
{
    if (!data)
        return false;
    return uploadWith(first, n, [&](uint16_t* to) { return copyIndices16(data, to, n); });
}

bool Context3DIndexBufferGL::uploadInts(const uint32_t* data, int32_t first, int32_t n)
{
    if (!data)
        return false;
    return uploadWith(first, n, [&](uint16_t* to) { return copyIndices32(data, to, n); });
}

} // namespace coreplayer
