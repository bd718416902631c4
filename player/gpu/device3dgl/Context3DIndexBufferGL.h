#pragma once

// An index buffer of the GL device over its GL storage: 16-bit indices,
// 32-bit ones narrowed, the smallest and largest kept.

#include "player/gpu/device3d/DeviceIndexBuffer.h"
#include "player/gpu/device3dgl/GLBufferStorage.h"

namespace coreplayer {

class Context3DDeviceGL;

class Context3DIndexBufferGL final : public DeviceIndexBuffer {
public:
    Context3DIndexBufferGL(Context3DDeviceGL* device, int32_t count, int32_t bufferUsage);
    ~Context3DIndexBufferGL() override;

    void detach() override;
    bool isValid() const override { return m_storage.exists(); }
    bool upload(const uint16_t* indices, int32_t start, int32_t count) override { return uploadShorts(indices, start, count); }

    bool allocate(int32_t count);
    bool uploadShorts(const uint16_t* data, int32_t first, int32_t n);
    bool uploadInts(const uint32_t* data, int32_t first, int32_t n);

    GLBufferStorage& storage() { return m_storage; }

private:
    Context3DDeviceGL* glDevice() const;
    template <typename Copy>
    bool uploadWith(int32_t first, int32_t n, Copy copy);

    GLBufferStorage m_storage;
};

} // namespace coreplayer
