#pragma once

// A 2D texture of the GL device: every level defined at allocation in the
// main GL texture and in one texture per streaming level, levels uploaded
// into the main one and into the streaming ones that hold them.

#include "player/gpu/device3d/DeviceTexture.h"
#include "player/gpu/device3dgl/GLTextureBinding.h"

namespace coreplayer {

class Context3DTexture2DGL final : public DeviceTexture, public GLTextureBinding {
public:
    Context3DTexture2DGL(Context3DDeviceGL* device, int32_t width, int32_t height, int32_t format,
                         bool optimizeForRenderToTexture, int32_t streamingLevels);
    ~Context3DTexture2DGL() override;

    void detach() override;
    bool isValid() const override { return mainName != 0; }
    void setCompressionKind(int32_t kind) override;
    bool allocate(bool forRendering, int32_t level) override;
    // Pixels already in the storage format, of the level's size.
    bool upload(const uint8_t* pixels, uint32_t rowBytes, int32_t level, int32_t face) override;
    bool uploadFrom(const TextureUploadSource& source, int32_t level, int32_t face) override;
    bool uploadLevel(const TextureUploadSource& upload, int32_t level);

    bool prepareRenderTarget(int32_t) override { return isValid(); }
    bool finishRenderTarget(int32_t) override { return isValid(); }

private:
    Context3DDeviceGL* glDevice() const;
    bool defineStorage();
};

} // namespace coreplayer
