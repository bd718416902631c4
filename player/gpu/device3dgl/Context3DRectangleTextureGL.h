#pragma once

// A rectangle texture of the GL device: one plain level of any size,
// clamped and linearly filtered, no mipmaps and no compression.

#include "player/gpu/device3d/DeviceRectangleTexture.h"
#include "player/gpu/device3dgl/GLTextureBinding.h"

namespace coreplayer {

class Context3DRectangleTextureGL final : public DeviceRectangleTexture, public GLTextureBinding {
public:
    Context3DRectangleTextureGL(Context3DDeviceGL* device, int32_t width, int32_t height, int32_t format,
                                bool optimizeForRenderToTexture);
    ~Context3DRectangleTextureGL() override;

    void detach() override;
    bool isValid() const override { return mainName != 0; }
    bool allocate(bool forRendering, int32_t level) override;
    bool upload(const uint8_t* pixels, uint32_t rowBytes, int32_t level, int32_t face) override;
    bool uploadFrom(const TextureUploadSource& source, int32_t level, int32_t face) override;
    bool uploadLevel(const TextureUploadSource& upload);

    bool prepareRenderTarget(int32_t) override { return true; }
    bool finishRenderTarget(int32_t) override { return true; }

private:
    Context3DDeviceGL* glDevice() const;
};

} // namespace coreplayer
