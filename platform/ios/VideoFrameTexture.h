#pragma once

// A texture of the GL display context that a decoder fills row by row with
// YUV or RGB frames and the GPU renderer draws from: its CPU planes keep
// the last frame, so that after a lost context the next bind makes the
// textures again and uploads it. To a media component it is a surface its
// pictures are uploaded into.

#include <cstdint>

#include "platform/ios/BlitPlane.h"
#include "platform/ios/VideoTextureHost.h"
#include "platform/ios/VideoTexturePlanes.h"
#include "player/core/player/GLResourceNode.h"
#include "player/media/component/VideoOutputTargets.h"

namespace vyr {

class VideoFrameTexture : public BlitTexture, public coreplayer::GLResourceNode, public coreplayer::VideoSurface {
public:
    // The creation flag of a luminance plane that carries alpha.
    static constexpr uint32_t kLumaAlpha = 0x8000;
    static constexpr int32_t kKindCode = 230;
    // The texture flags: the base, and the kind of frame it holds.
    static constexpr uint32_t kFlagsBase = 0x40;
    static constexpr uint32_t kTwoPlanes = 0x8;
    static constexpr uint32_t kTwoPlanesWithAlpha = 0x14;
    // filterMode of bind that keeps smoothing on.
    static constexpr int32_t kSmoothFilter = 2;

    // On the context's resource list (none: on no list).
    VideoFrameTexture(VideoTextureHost& host, coreplayer::GLResourceList* resources, uint32_t creationFlags);

    void setFrameSize(int32_t width, int32_t height) { m_planes.setFrameSize(width, height); }
    int32_t frameWidth() const { return m_planes.frameWidth(); }
    int32_t frameHeight() const { return m_planes.frameHeight(); }
    // Bytes of a 4:2:0 frame of the size.
    int64_t frameBytes() const { return int64_t(frameWidth()) * frameHeight() * 3 / 2; }

    // The planes and their textures for the frame size; false when either
    // could not be made.
    bool prepareVideoFrame() { return m_planes.prepare(m_host); }
    bool writeYUVRows(const coreplayer::YuvPlanes& source, int32_t firstRow, int32_t rowCount);
    bool writeRGBRows(const uint8_t* source, int32_t sourceStride, bool rgb24);
    // RGBA frames from now on.
    bool switchToRgba() { return m_planes.switchToRgba(m_host) && m_planes.prepare(m_host); }
    // The frame is in the textures; false without a frame or when they
    // cannot be made.
    bool prepareFrameTexture() { return m_planes.upload(m_host); }
    // Plane i on unit + i; the filter mode chooses smoothing from the next
    // bind on.
    bool bind(int32_t unit, int32_t filterMode);
    bool hasPlanes() const { return m_planes.planeCount() > 0; }
    uint32_t textureFlags() const;
    int32_t textureWidth() const { return m_planes.textureWidth(); }
    int32_t textureHeight() const { return m_planes.textureHeight(); }
    const VideoTexturePlanes& planes() const { return m_planes; }
    // The textures go; the planes stay for the next bind.
    void releaseTextures();

    // A media component's surface: a picture's rows into the planes,
    // uploaded at the next bind; with alpha only when the luminance plane
    // carries it.
    int32_t width() const override { return frameWidth(); }
    int32_t height() const override { return frameHeight(); }
    bool usable(bool alpha) const override { return !alpha || m_planes.lumaAlpha(); }
    bool lock(const coreplayer::SoftwareVideoFrame*) override { return hasPlanes(); }
    void uploadPlanes(const coreplayer::YuvPlanes& planes, int32_t bitmapHeight, int32_t width,
                      int32_t height) override;
    void commit() override {}

    // What the display context's video draw asks of it.
    int32_t programType() override;
    void inverseSize(float* width, float* height) override;
    void bind(int32_t unit) override { bind(unit, kSmoothFilter); }
    void unbind() override;

    // The context went and its textures with it: nothing to delete.
    void release() override { m_planes.releaseTextures(nullptr); }
    bool restore() override { return true; }

private:
    VideoTextureHost& m_host;
    VideoTexturePlanes m_planes;
    int32_t m_boundUnit = 0;
};

} // namespace vyr
