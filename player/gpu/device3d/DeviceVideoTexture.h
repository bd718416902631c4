#pragma once

// A texture that shows the frames of a video source. Its storage is always
// 32-bit; the back end binds the frame surface itself. A source's pictures
// reach that surface through the frame target while a source is attached.

#include <cstdint>
#include <mutex>

#include "player/gpu/device3d/DeviceTextureBase.h"

namespace coreplayer {

// How a decoded frame lies in memory, copied as the decoder gives it.
struct VideoFrameLayout {
    uint8_t planes[16] = {};
    uint8_t strides[16] = {};
    uint32_t value = 0;
};

class VideoUploadTarget;

class DeviceVideoTexture : public DeviceTextureBase {
public:
    explicit DeviceVideoTexture(Context3DDevice* device);

    int32_t kind() const override { return device3d::kKindVideoTexture; }
    bool upload(const uint8_t*, uint32_t, int32_t, int32_t) override { return false; }
    bool isComplete(bool) const override { return true; }
    bool allocate(bool, int32_t) override { return true; }
    void markSurfaceRendered(int32_t) override {}
    void setCompressionKind(int32_t) override {}
    int32_t compressionKind() const override { return 0; }
    virtual bool setFrameSize(int32_t width, int32_t height);

    // The back end's frame surface: made for a source's pictures (false
    // when none can be), and let go.
    virtual bool attachFrameSource() = 0;
    virtual void detachFrameSource() = 0;
    // Where a source's pictures go; null while no surface is attached.
    virtual VideoUploadTarget* frameTarget() = 0;
    // A picture was taken in and can be sampled.
    virtual bool frameAvailable() const { return true; }

    // Brings the newest frame in before a draw; may set changed.
    virtual bool drawFrame(bool& changed);
    virtual void markFrameDirty();
    // Set again by a new picture; a texture without it is not sampled.
    void clearFrameDirty();

    void setFrameLayout(const VideoFrameLayout* layout, int32_t code, float value);

    int32_t frameWidth() const { return m_frameWidth; }
    int32_t frameHeight() const { return m_frameHeight; }
    bool frameDirty() const { return m_frameDirty; }
    int32_t frameCode() const { return m_frameCode; }
    float frameValue() const { return m_frameValue; }

protected:
    // Held by the decoders' threads while they hand over a frame.
    std::recursive_mutex& frameLock() { return m_frameLock; }

private:
    bool m_frameDirty = true;
    int32_t m_frameWidth = 0;
    int32_t m_frameHeight = 0;
    VideoFrameLayout m_layout;
    int32_t m_frameCode = 5;
    float m_frameValue = 0;
    std::recursive_mutex m_frameLock;
};

} // namespace coreplayer
