#pragma once

// A camera's frames on a video node: a bitmap of the capture size that the
// camera draws each new frame into and that the display list draws over
// the video's bounds, as it draws a timeline video's pictures.

#include "player/display/NodeVideo.h"
#include "player/media/camera/CameraPixels.h"
#include "player/render/bitmap/SBitmapCore.h"

namespace coreplayer {

class CameraVideoView final : public NodeVideo {
public:
    // The camera's frames come when the camera pumps, not with the timeline.
    bool showFrame(int32_t) override { return false; }
    SBitmapCore* picture() override { return m_bitmap.hasBits() ? &m_bitmap : nullptr; }
    void forgetPlayer() override {}

    // The frame into the bitmap, made again at a new size; false when no
    // pixels could be had.
    bool draw(const CameraFrameView& frame);

private:
    SBitmapCore m_bitmap;
};

} // namespace coreplayer
