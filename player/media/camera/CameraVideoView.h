#pragma once

// A camera's frames on a video node: a bitmap of the capture size that the
// camera draws each new frame into (or, with loopback on, its encoder's
// frame decoded back) and that the display list draws over the video's
// bounds, as it draws a timeline video's pictures.

#include "player/display/NodeVideo.h"
#include "player/media/camera/CameraPixels.h"
#include "player/render/bitmap/SBitmapCore.h"

namespace coreplayer {

class SorensonFrame;

class CameraVideoView final : public NodeVideo {
public:
    // The camera's frames come when the camera pumps, not with the timeline.
    bool showFrame(int32_t) override { return false; }
    SBitmapCore* picture() override { return m_bitmap.hasBits() ? &m_bitmap : nullptr; }
    void forgetPlayer() override {}

    // The frame into the bitmap, made again at a new size; false when no
    // pixels could be had.
    bool draw(const CameraFrameView& frame);
    // One Sorenson picture decoded into a bitmap of the decoder's size;
    // false when it does not decode.
    bool drawDecoded(SorensonFrame& decoder, const uint8_t* data, int32_t length);
    // The first view's picture, for every further video of the camera;
    // false when it has none.
    bool copyFrom(CameraVideoView& first);

private:
    // The bitmap at the size, made again at a new one; false without pixels.
    bool prepare(int32_t width, int32_t height);

    SBitmapCore m_bitmap;
};

} // namespace coreplayer
