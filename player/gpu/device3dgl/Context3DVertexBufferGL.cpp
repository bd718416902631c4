/*
 * Checks and packs vertex data, then writes it into a GL buffer held by m_storage. allocate sets
 * the shape, a vertex count and 32-bit words per vertex, and the upload methods measure their
 * ranges and byte offsets by it. Strided rows are packed and doubles narrowed to floats in a
 * temporary copy, so the storage receives tightly packed vertices by every route.
 */
#include "player/gpu/device3dgl/Context3DVertexBufferGL.h"

#include <algorithm>
#include <vector>

#include "player/gpu/device3dgl/Context3DDeviceGL.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer {

namespace {

// Buffers below this many words are allocated as small: 1023 vertices of 8 words qualify, 1024 do
// not.
constexpr int32_t kShadowWords = 8192;

} // namespace

Context3DVertexBufferGL::Context3DVertexBufferGL(Context3DDeviceGL* device, int32_t numVertices,
                                                 int32_t dwordsPerVertex, int32_t bufferUsage,
                                                 int32_t instancesPerElement)
    : DeviceVertexBuffer(device, bufferUsage, instancesPerElement)
{
    allocate(numVertices, dwordsPerVertex);
}

Context3DVertexBufferGL::~Context3DVertexBufferGL()
{
    m_storage.release(glDevice());
}

void Context3DVertexBufferGL::detach()
{
    m_storage.release(glDevice());
    DeviceVertexBuffer::detach();
}

Context3DDeviceGL* Context3DVertexBufferGL::glDevice() const
{
    return static_cast<Context3DDeviceGL*>(device());
}

bool Context3DVertexBufferGL::allocate(int32_t count, int32_t dwordsPerVertex)
{
    if (count == this->count() && dwordsPerVertex == this->dwordsPerVertex() && isValid())
        return true;
    if (count <= 0 || dwordsPerVertex <= 0 || !glDevice())
        return false;
    // Two positive int32_t values times 4 still fit in 64 bits, so the product cannot wrap before
    // it is compared with the limit.
    const uint64_t bytes = uint64_t(count) * uint64_t(dwordsPerVertex) * 4;
    if (bytes > uint64_t(INT32_MAX))
        TVgc::GCHeap::failTooLarge();
    setShape(count, dwordsPerVertex);
    const bool small = int64_t(count) * dwordsPerVertex < kShadowWords;
    if (m_storage.allocate(*glDevice(), GL_ARRAY_BUFFER, uint32_t(bytes), glBufferUsage(bufferUsage()), small))
        return true;
    // With a count of zero, rangeFits refuses every range, so no upload can reach storage that was
    // not made.
    setShape(0, 0);
    return false;
}

bool Context3DVertexBufferGL::rangeFits(int32_t first, int32_t n) const
{
    // The sum is taken in 64 bits because first + n could overflow int32_t. An empty range does
    // not fit.
    return first >= 0 && n > 0 && int64_t(first) + n <= count();
}

bool Context3DVertexBufferGL::upload(const void* data, int32_t startVertex, int32_t numVertices)
{
    return uploadBytes(static_cast<const uint8_t*>(data), uint32_t(dwordsPerVertex()) * 4, startVertex, numVertices);
}

bool Context3DVertexBufferGL::uploadBytes(const uint8_t* data, uint32_t rowLength, int32_t first, int32_t n)
{
    const uint32_t vertexBytes = uint32_t(dwordsPerVertex()) * 4;
    if (!data || !glDevice() || rowLength == 0 || rowLength < vertexBytes || !rangeFits(first, n))
        return false;
    if (rowLength == vertexBytes)
        return m_storage.write(*glDevice(), id(), uint32_t(first) * vertexBytes, data, uint32_t(n) * vertexBytes);
    // Drops the bytes between vertices. With 12-byte vertices in 16-byte rows, vertex 2 is read at
    // byte 32 and packed at byte 24.
    std::vector<uint8_t> packed(size_t(n) * vertexBytes);
    for (int32_t v = 0; v < n; ++v)
        std::copy_n(data + size_t(v) * rowLength, vertexBytes, packed.data() + size_t(v) * vertexBytes);
    return m_storage.write(*glDevice(), id(), uint32_t(first) * vertexBytes, packed.data(), uint32_t(packed.size()));
}

bool Context3DVertexBufferGL::uploadDoubles(const double* values, int32_t first, int32_t n)
{
    if (!values || !glDevice() || !rangeFits(first, n))
        return false;
    const int64_t words = int64_t(n) * dwordsPerVertex();
    // At this limit words * 4 is 2^32 - 4, the largest whole number of words whose byte size fits
    // the uint32_t passed to write.
    if (words > (int64_t(1) << 30) - 1)
        TVgc::GCHeap::failTooLarge();
    std::vector<float> floats(static_cast<size_t>(words));
    for (int64_t i = 0; i < words; ++i)
        floats[size_t(i)] = float(values[i]);
    const uint32_t vertexBytes = uint32_t(dwordsPerVertex()) * 4;
    return m_storage.write(*glDevice(), id(), uint32_t(first) * vertexBytes,
                           reinterpret_cast<const uint8_t*>(floats.data()), uint32_t(words * 4));
}

} // namespace coreplayer
