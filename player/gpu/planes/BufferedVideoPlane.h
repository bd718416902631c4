#pragma once

// A video plane with a ring of frame buffers: decoders take the next idle
// buffer, fill it and hand it to the plane, which shows the current one.
// The ring starts with two buffers and grows, while every one is busy, up
// to 24; the kind of buffer is the subclass's.

#include <array>
#include <cstdint>
#include <memory>

#include "player/gpu/planes/IVideoPlane.h"

namespace coreplayer {

// One buffer of a plane's ring.
class VideoPlaneBuffer {
public:
    virtual ~VideoPlaneBuffer() = default;
    // The frame size it holds.
    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;
};

class BufferedVideoPlane : public IVideoPlane {
public:
    static constexpr int32_t kMostBuffers = 24;
    static constexpr int32_t kFirstBuffers = 2;
    // buffer's index for the one after the current.
    static constexpr int32_t kNextBuffer = -1;

    explicit BufferedVideoPlane(VideoPlaneOwner* owner) : IVideoPlane(owner) {}

    int32_t bufferCount() const { return m_count; }
    int32_t currentIndex() const { return m_current; }
    // The buffer at the index (kNextBuffer: the one after the current,
    // wrapping to the first); null outside the ring.
    VideoPlaneBuffer* buffer(int32_t index) const;
    // The next idle buffer, made or made fit for a frame of width x height
    // and marked busy; null when all 24 are busy (the frame is dropped) or
    // none could be made.
    VideoPlaneBuffer* acquireBuffer(int32_t width, int32_t height);
    // The buffer may be taken again.
    void markIdle(const VideoPlaneBuffer* buffer);
    bool busy(int32_t index) const { return index >= 0 && index < kMostBuffers && m_busy[size_t(index)]; }
    // The buffer becomes the one shown and the plane has content; a buffer
    // of another size than the plane's frame re-places the plane. False
    // when it is none of the ring's.
    bool selectBuffer(const VideoPlaneBuffer* buffer);
    // Every buffer not busy goes.
    void releaseIdleBuffers();
    // Every buffer of the ring made or made fit for the frame size, which
    // the plane takes; no buffer is current any more.
    void resizeBuffers(int32_t width, int32_t height);

protected:
    // A new buffer for the slot; null when it could not be made.
    virtual std::unique_ptr<VideoPlaneBuffer> createBuffer(int32_t index, int32_t width, int32_t height) = 0;
    // The slot's buffer made fit for the size; it may replace it (a slot
    // left empty counts as a failure).
    virtual void updateBuffer(int32_t index, int32_t width, int32_t height) = 0;
    // The slot's buffer is about to go.
    virtual void releaseBuffer(int32_t index) {}

    std::unique_ptr<VideoPlaneBuffer>& slot(int32_t index) { return m_buffers[size_t(index)]; }

private:
    // The slot holds a buffer fit for the size afterwards, or false.
    bool fillSlot(int32_t index, int32_t width, int32_t height);
    int32_t indexOf(const VideoPlaneBuffer* buffer) const;

    int32_t m_count = kFirstBuffers;
    int32_t m_current = -1;
    std::array<bool, kMostBuffers> m_busy{};
    std::array<std::unique_ptr<VideoPlaneBuffer>, kMostBuffers> m_buffers;
};

} // namespace coreplayer
