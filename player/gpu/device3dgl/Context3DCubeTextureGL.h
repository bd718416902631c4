#pragma once

// A cube texture of the GL device. A cube larger than the device's cube
// limit is stored halved until it fits: block levels above the stored size
// are accepted and ignored, plain ones are averaged down to it, while the
// cube keeps answering the size asked for.

#include "player/gpu/device3d/DeviceCubeTexture.h"
#include "player/gpu/device3dgl/GLTextureBinding.h"

namespace coreplayer {

class Context3DCubeTextureGL final : public DeviceCubeTexture, public GLTextureBinding {
public:
    Context3DCubeTextureGL(Context3DDeviceGL* device, int32_t size, int32_t format, bool optimizeForRenderToTexture,
                           int32_t streamingLevels);
    ~Context3DCubeTextureGL() override;

    void detach() override;
    bool isValid() const override { return mainName != 0; }
    void setCompressionKind(int32_t kind) override;
    bool allocate(bool forRendering, int32_t level) override;
    bool upload(const uint8_t* pixels, uint32_t rowBytes, int32_t level, int32_t face) override;
    bool uploadFrom(const TextureUploadSource& source, int32_t level, int32_t face) override;
    bool uploadLevel(const TextureUploadSource& upload, int32_t level, int32_t face);

    bool prepareRenderTarget(int32_t) override { return isValid(); }
    bool finishRenderTarget(int32_t) override { return isValid(); }

    // The side of GL level 0 and the halvings that made it.
    int32_t storedSize() const { return size() >> m_reduction; }
    int32_t reduction() const { return m_reduction; }

    static GLenum faceTarget(int32_t face) { return GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face); }

private:
    Context3DDeviceGL* glDevice() const;
    bool defineStorage();

    int32_t m_reduction = 0;
};

} // namespace coreplayer
