#pragma once

// The stage video plane of a view whose display context has no hardware
// planes (or when software video is forced): its ring holds
// VideoFrameBuffers, whose bitmaps the display list draws under the stage.
// Decoders that write frames themselves get a DecoderFrameSink of four
// frames. A bitmap the plane has handed out stays alive until the next
// hand-out even when its buffer is resized or goes in the meantime: the
// plane then owns it and destroys it.

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "player/gpu/planes/BufferedVideoPlane.h"
#include "player/gpu/planes/DecoderFrameSink.h"
#include "player/media/component/VideoOutputTargets.h"
#include "vm/gc/TMutex.h"

namespace coreplayer {

class SBitmapCore;
class VideoFrameBuffer;

class SoftwareVideoPlane final : public BufferedVideoPlane, public DecoderFrameSink, public VideoPlane {
public:
    static constexpr int32_t kDecoderFrames = 4;

    // markFrames: software video is forced, and finished frames carry its
    // marker.
    SoftwareVideoPlane(VideoPlaneOwner* owner, bool markFrames);
    ~SoftwareVideoPlane() override;

    // Guards the buffers' state and bitmaps and the hand-outs; recursive.
    TVgc::TMutex& lock() { return m_lock; }
    bool marksFrames() const { return m_marksFrames; }

    // The ring's buffer at the index, as the plane's frame buffer.
    VideoFrameBuffer* frameBuffer(int32_t index) const;
    // The current buffer's bitmap; a bitmap handed out before whose buffer
    // gave it up goes first. Null without a current buffer.
    SBitmapCore* currentBitmap() override;
    // A buffer giving up its bitmap: true when it is the one handed out, which
    // the plane then destroys at the next hand-out or with itself.
    bool releaseBufferBitmap(const SBitmapCore* bitmap);

    // A media component's view of the plane: the ring at the frame size,
    // the colour space its set-up names (BT.601 for any other), and a
    // selected buffer shown at once.
    using BufferedVideoPlane::buffer;
    using BufferedVideoPlane::selectBuffer;
    using IVideoPlane::colorSpace;
    int32_t width() const override { return frameWidth(); }
    int32_t height() const override { return frameHeight(); }
    bool resize(int32_t width, int32_t height) override;
    void setColorSetup(const VideoColorSetup& setup) override;
    int32_t colorSpace() const override { return colorSpaceId(); }
    bool fullRange() const override { return fullRangeColor(); }
    bool ready() const override { return true; }
    void setHasFrame() override {}
    int32_t bufferCount() const override { return BufferedVideoPlane::bufferCount(); }
    int32_t currentBuffer() const override { return currentIndex(); }
    void selectBuffer(int32_t index) override;
    VideoUploadTarget* buffer(int32_t index) override;

    DecoderFrameSink* frameSink() override { return this; }
    void setFrameSize(int32_t width, int32_t height) override;
    bool lockFrame(const SPOINT& point, uint8_t** pixels, int32_t* rowBytes) override;
    void finishFrame() override;
    void setCorners(const SRECT* frameCorners, const SRECT* screenCorners, int32_t count) override;
    void releaseFrames() override;
    SBitmapCore* latestFrameBitmap() override;
    int32_t corners(const SRECT** frameCorners, const SRECT** screenCorners) override;

protected:
    // Clipped to the stage, the viewport already in window pixels.
    uint32_t placementFlags() override { return kPlaceClip | kPlaceUnmapped; }
    void applyPlacement(const SRECT&, const SRECT&, bool) override {}
    std::unique_ptr<VideoPlaneBuffer> createBuffer(int32_t index, int32_t width, int32_t height) override;
    void updateBuffer(int32_t index, int32_t width, int32_t height) override;

private:
    // A bitmap handed out, and whether its buffer gave it up to the plane.
    struct HandOut {
        SBitmapCore* bitmap = nullptr;
        bool released = false;
    };
    // The bitmap becomes the one handed out; a given-up one before it goes.
    static SBitmapCore* handOut(HandOut& slot, SBitmapCore* bitmap);
    static void destroyReleased(HandOut& slot);

    TVgc::TMutex m_lock;
    bool m_marksFrames;
    int32_t m_decoderWidth = 0;
    int32_t m_decoderHeight = 0;
    std::array<std::unique_ptr<VideoFrameBuffer>, kDecoderFrames> m_decoderFrames;
    // The frame the decoder writes next; the latest finished one is before it.
    int32_t m_decoderIndex = 0;
    // Frames finished, at most four.
    int32_t m_decoderCount = 0;
    std::array<SRECT, kMostCorners> m_frameCorners{};
    std::array<SRECT, kMostCorners> m_screenCorners{};
    int32_t m_cornerCount = 0;
    HandOut m_ringHandOut;
    HandOut m_decoderHandOut;
};

} // namespace coreplayer
