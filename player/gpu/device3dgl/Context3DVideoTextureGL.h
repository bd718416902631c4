#pragma once

// A video texture of the GL device. Its frame surface is the last picture a
// source committed, converted from YUV to 32-bit pixels on the way in (by
// the colour space the decoder names in the frame code, BT.601 for any
// other) and kept until the next draw that samples the texture puts it into
// one GL texture. Pictures may arrive on a decoder's thread: the frame lock
// guards the pixels from the upload to the draw that takes them.

#include <cstdint>
#include <vector>

#include "player/gpu/device3d/DeviceVideoTexture.h"
#include "player/gpu/device3dgl/GLTextureBinding.h"
#include "player/media/component/VideoOutputTargets.h"

namespace coreplayer {

class Context3DVideoTextureGL : public DeviceVideoTexture, public GLTextureBinding, public VideoUploadTarget {
public:
    explicit Context3DVideoTextureGL(Context3DDeviceGL* device);
    ~Context3DVideoTextureGL() override;

    void detach() override;
    // A picture was taken in since a source was attached.
    bool isValid() const override;

    bool attachFrameSource() override;
    void detachFrameSource() override;
    VideoUploadTarget* frameTarget() override;
    bool frameAvailable() const override { return isValid(); }
    // Uploads a picture committed since the last draw; false when one is
    // waiting without a surface or cannot reach GL.
    bool drawFrame(bool& changed) override;
    void markFrameDirty() override;

    // Never a render target.
    bool prepareRenderTarget(int32_t) override { return false; }
    bool finishRenderTarget(int32_t) override { return false; }

    // The frame surface, as a media component's upload target.
    bool lock(const SoftwareVideoFrame* frame) override;
    void uploadPlanes(const YuvPlanes& planes, int32_t bitmapHeight, int32_t width, int32_t height) override;
    void commit() override;

private:
    Context3DDeviceGL* glDevice() const;
    bool uploadPicture();

    bool m_attached = false;
    bool m_hasPicture = false;
    bool m_newPicture = false;
    int32_t m_pictureWidth = 0;
    int32_t m_pictureHeight = 0;
    // The converted picture, 32-bit pixels in memory order B, G, R, A.
    std::vector<uint8_t> m_pixels;
};

} // namespace coreplayer
