#pragma once

// One frame slot of a GL video plane: a decoder on its own thread writes
// rows into its planes under its lock while the main thread uploads and
// draws them. To a media component it is one buffer of the plane's ring.

#include <cstdint>

#include "platform/ios/BlitPlane.h"
#include "platform/ios/VideoTexturePlanes.h"
#include "player/media/component/VideoOutputTargets.h"
#include "player/gpu/planes/BufferedVideoPlane.h"
#include "vm/gc/TMutex.h"

namespace vyr {

class VideoTextureHost;

class VideoPlaneTexture : public coreplayer::VideoPlaneBuffer, public BlitTexture, public coreplayer::VideoUploadTarget {
public:
    explicit VideoPlaneTexture(VideoTextureHost* host) : m_host(host) {}

    // The planes for a frame of the size; false when they could not be
    // had. The textures are made at the first upload, on the context's
    // thread.
    bool prepare(int32_t width, int32_t height);
    bool writeYUVRows(const coreplayer::YuvPlanes& source, int32_t firstRow, int32_t rowCount);
    bool writeRGBRows(const uint8_t* source, int32_t sourceStride, bool rgb24);
    bool switchToRgba();
    // The frame in the textures; false without one.
    bool upload();
    // The textures go, deleted unless the context took them already.
    void releaseTextures(bool contextLost);
    // The textures go to the context, which deletes them at its next draw:
    // for a decoder's thread, which must do no GL work.
    void retireTextures();
    // The context went, and its textures with it: the slot does no GL work
    // from now on.
    void hostGone();
    const VideoTexturePlanes& planes() const { return m_planes; }

    int32_t width() const override { return m_planes.frameWidth(); }
    int32_t height() const override { return m_planes.frameHeight(); }

    // A component's picture: its rows into the planes, uploaded at the next
    // bind. A slot without planes takes none.
    bool lock(const coreplayer::SoftwareVideoFrame* frame) override;
    void uploadPlanes(const coreplayer::YuvPlanes& planes, int32_t bitmapHeight, int32_t width,
                      int32_t height) override;
    void commit() override {}

    int32_t programType() override;
    void inverseSize(float* width, float* height) override;
    // Uploads a new frame first.
    void bind(int32_t unit) override;
    void unbind() override;

private:
    VideoTextureHost* m_host;
    VideoTexturePlanes m_planes;
    TVgc::TMutex m_mutex;
    int32_t m_boundUnit = 0;
};

} // namespace vyr
