#pragma once

// A vertex buffer of the GL device over its GL storage.

#include "player/gpu/device3d/DeviceVertexBuffer.h"
#include "player/gpu/device3dgl/GLBufferStorage.h"

namespace coreplayer {

class Context3DDeviceGL;

class Context3DVertexBufferGL final : public DeviceVertexBuffer {
public:
    // The storage is allocated at once; isValid tells whether it was made.
    Context3DVertexBufferGL(Context3DDeviceGL* device, int32_t numVertices, int32_t dwordsPerVertex,
                            int32_t bufferUsage, int32_t instancesPerElement);
    ~Context3DVertexBufferGL() override;

    void detach() override;
    bool isValid() const override { return m_storage.exists(); }
    // Packed vertices of dwordsPerVertex words.
    bool upload(const void* data, int32_t startVertex, int32_t numVertices) override;

    bool allocate(int32_t count, int32_t dwordsPerVertex);
    // rowLength bytes a vertex in the data, at least the vertex's size.
    bool uploadBytes(const uint8_t* data, uint32_t rowLength, int32_t first, int32_t n);
    bool uploadDoubles(const double* values, int32_t first, int32_t n);

    GLBufferStorage& storage() { return m_storage; }

private:
    Context3DDeviceGL* glDevice() const;
    bool rangeFits(int32_t first, int32_t n) const;

    GLBufferStorage m_storage;
};

} // namespace coreplayer
