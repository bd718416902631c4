#pragma once

// The GL side of a stage video plane: a ring of frame slots that decoders
// fill (each a YUV or RGBA texture set), the current one drawn by the
// display context under the stage, and a converter that renders the
// current frame into an RGBA texture for the 3D API's video textures. To a
// media component it is the stage video plane its frames go to.

#include <cstdint>
#include <memory>

#include "platform/ios/BlitPlane.h"
#include "platform/ios/BlitProgramSet.h"
#include "platform/ios/ColourMatrixRecord.h"
#include "platform/ios/VideoPlaneTexture.h"
#include "player/core/player/GLResourceNode.h"
#include "player/gpu/planes/BufferedVideoPlane.h"
#include "player/media/component/VideoOutputTargets.h"

namespace vyr {

class VideoTextureHost;

class GLVideoPlane : public coreplayer::BufferedVideoPlane,
                     public BlitPlane,
                     public coreplayer::GLResourceNode,
                     public coreplayer::VideoPlane {
public:
    // On the context's resource list (none: on no list), placed for the owner.
    GLVideoPlane(VideoTextureHost& host, coreplayer::VideoPlaneOwner* owner, coreplayer::GLResourceList* resources);
    ~GLVideoPlane() override;

    // The slot holding the texture is shown from now on; false when the
    // texture is none of the plane's.
    virtual bool showFrame(const VideoPlaneTexture* texture);
    VideoPlaneTexture* currentTexture() const;

    // The current frame rendered into the converter's RGBA texture, once
    // per frame shown: true when there was nothing new. False for a zero
    // size. Inverse sizes of exactly 1 stand for those of the texture.
    bool convertFrameToTexture(const ColourMatrixRecord& matrix, int32_t width, int32_t height,
                               int32_t programType, float lumaOffset, float inverseWidth, float inverseHeight);
    GLuint convertedTexture() const { return m_texture; }
    GLuint convertedFramebuffer() const { return m_framebuffer; }
    int32_t convertedWidth() const { return m_textureWidth; }
    int32_t convertedHeight() const { return m_textureHeight; }
    // The converter's texture, framebuffer and programs go.
    void releaseConverter();

    // What the display context's video draw asks of it.
    BlitFrameSource* frameSource(const float projection[4]) override { return nullptr; }
    void clearChanged() override { setChanged(false); }
    BlitTexture* texture() override { return currentTexture(); }
    coreplayer::SRECT rect() override { return destination(); }
    BlitTexelEdges texelEdges() override;
    const ColourMatrixRecord& colourMatrix() override;
    float lumaOffset() override { return blackLevel(); }
    // The current frame stays the plane's own.
    void handBackFrame() override {}

    // A media component's view of the plane: the ring at the frame size,
    // the colour space its set-up names (BT.601 for any other), and a
    // selected slot shown from then on.
    using BufferedVideoPlane::buffer;
    using BufferedVideoPlane::selectBuffer;
    using IVideoPlane::colorSpace;
    int32_t width() const override { return frameWidth(); }
    int32_t height() const override { return frameHeight(); }
    bool resize(int32_t width, int32_t height) override;
    void setColorSetup(const coreplayer::VideoColorSetup& setup) override;
    int32_t colorSpace() const override { return colorSpaceId(); }
    bool fullRange() const override { return fullRangeColor(); }
    bool ready() const override { return true; }
    void setHasFrame() override {}
    int32_t bufferCount() const override { return BufferedVideoPlane::bufferCount(); }
    int32_t currentBuffer() const override { return currentIndex(); }
    void selectBuffer(int32_t index) override;
    coreplayer::VideoUploadTarget* buffer(int32_t index) override;

    // The context went: every GL object is forgotten, made again on use.
    void release() override;
    // The context that made the plane is gone: the plane and its slots do
    // no GL work and make no slot from now on.
    void hostGone();
    bool restore() override { return true; }

protected:
    uint32_t placementFlags() override { return kPlaceClip; }
    void applyPlacement(const coreplayer::SRECT& destination, const coreplayer::SRECT& source, bool visible) override
    {
        setChanged(true);
    }
    std::unique_ptr<coreplayer::VideoPlaneBuffer> createBuffer(int32_t index, int32_t width, int32_t height) override;
    void updateBuffer(int32_t index, int32_t width, int32_t height) override;
    void releaseBuffer(int32_t index) override;

    // Null once the context is gone.
    VideoTextureHost* host() const { return m_host; }
    // The context the plane was made on still stands (it takes its
    // resources off their list as it goes): its GL objects may be deleted.
    bool contextAlive() const { return m_host && list() != nullptr; }
    // Every frame slot's textures go; the slots stay.
    void releaseSlotTextures();

private:
    bool makeConverterTexture(int32_t width, int32_t height);
    bool bindConverterFramebuffer();

    VideoTextureHost* m_host;
    int32_t m_frameWidth = 0;
    int32_t m_frameHeight = 0;
    int32_t m_textureWidth = 0;
    int32_t m_textureHeight = 0;
    GLuint m_texture = 0;
    GLuint m_framebuffer = 0;
    std::unique_ptr<BlitProgramSet> m_programs;
    bool m_needsRender = true;
    ColourMatrixRecord m_matrix;
};

} // namespace vyr
