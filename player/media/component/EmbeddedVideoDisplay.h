#pragma once

// A timeline video's frames on its node: the media component of the
// character's codec decodes the frames the placement's ratio leads to into
// a bitmap of the node's own, which the display list draws over the
// character's bounds. The pictures always go to that bitmap: it is the
// only output a node of the display list has.

#include <cstdint>

#include "player/display/NodeVideo.h"
#include "player/display/VideoFrameChoice.h"
#include "player/media/component/VideoOutputTargets.h"
#include "player/render/bitmap/SBitmapCore.h"

namespace coreplayer {

class MediaComponent;
class SObject;

class EmbeddedVideoDisplay final : public NodeVideo, public VideoDisplay, public VideoView, public VideoFrameDecoder {
public:
    // Null for a node whose character is no video of a codec the player decodes.
    static EmbeddedVideoDisplay* create(SObject& node);
    ~EmbeddedVideoDisplay() override;

    // NodeVideo.
    bool showFrame(int32_t frame) override;
    SBitmapCore* picture() override { return m_bitmap.hasBits() ? &m_bitmap : nullptr; }
    void forgetPlayer() override;

    // VideoDisplay.
    SBitmapCore* bitmap() override { return &m_bitmap; }
    int32_t characterKind() const override;
    int32_t codecId() const override;
    int32_t deblocking() const override;
    int32_t widthTwips() const override;
    int32_t heightTwips() const override;
    bool shownThroughStageVideo() const override { return false; }
    bool rotatedOrSkewed() const override { return false; }
    VideoView* view() override { return this; }
    VideoTexture* videoTexture() override { return nullptr; }
    void invalidate() override;
    // Through the node's script object, when it has one.
    void dispatchRenderState(const char* status, const char* codecInfo) override;

    // VideoView: a software view the pictures never outgrow.
    int32_t rendererKind() const override { return 0; }
    VideoSurface* createPlatformSurface(int32_t, int32_t, int32_t) override { return nullptr; }
    VideoSurface* createGpuSurface(int32_t, int32_t, int32_t) override { return nullptr; }
    VideoPlane* createPlane() override { return nullptr; }
    StageVideoEntry* stageVideoFor(const VideoDisplay&) override { return nullptr; }
    StageVideoEntry* stageVideoEntry(int32_t) override { return nullptr; }
    int64_t stagePixels() const override;
    void redraw() override;
    void invalidateStage() override;

    // VideoFrameDecoder.
    bool isKeyFrame(int32_t frame, const uint8_t* data, int32_t length) override;
    bool decodeFrame(int32_t frame, const uint8_t* data, int32_t length) override;

private:
    explicit EmbeddedVideoDisplay(SObject& node) : m_node(node) {}

    SObject& m_node;
    SBitmapCore m_bitmap;
    // Held by the bitmap as its pixel source.
    MediaComponent* m_component = nullptr;
    int32_t m_lastDecoded = -1;
};

} // namespace coreplayer
