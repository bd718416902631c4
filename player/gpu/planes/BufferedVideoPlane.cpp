// The ring of frame buffers of a video plane.

#include "player/gpu/planes/BufferedVideoPlane.h"

namespace coreplayer {

VideoPlaneBuffer* BufferedVideoPlane::buffer(int32_t index) const
{
    // With no current buffer the index is -1, so the next one is slot 0, just as after the last
    // slot.
    if (index == kNextBuffer)
        index = m_current + 1 < m_count ? m_current + 1 : 0;
    if (index < 0 || index >= m_count)
        return nullptr;
    return m_buffers[size_t(index)].get();
}

VideoPlaneBuffer* BufferedVideoPlane::acquireBuffer(int32_t width, int32_t height)
{
    // The search ends with the current buffer: with three slots and slot 1 current it tries 2, 0,
    // 1.
    const int32_t start = m_current + 1 < m_count ? m_current + 1 : 0;
    int32_t index = -1;
    for (int32_t step = 0; step < m_count; ++step) {
        const int32_t candidate = (start + step) % m_count;
        if (!m_busy[size_t(candidate)]) {
            index = candidate;
            break;
        }
    }
    if (index < 0) {
        if (m_count == kMostBuffers)
            return nullptr;
        // The ring stays grown even if the buffer cannot be made; the empty slot is not marked
        // busy, so a later call can try it again.
        index = m_count++;
    }
    if (!fillSlot(index, width, height))
        return nullptr;
    m_busy[size_t(index)] = true;
    return m_buffers[size_t(index)].get();
}

bool BufferedVideoPlane::fillSlot(int32_t index, int32_t width, int32_t height)
{
    if (m_buffers[size_t(index)])
        updateBuffer(index, width, height);
    else
        m_buffers[size_t(index)] = createBuffer(index, width, height);
    return m_buffers[size_t(index)] != nullptr;
}

int32_t BufferedVideoPlane::indexOf(const VideoPlaneBuffer* buffer) const
{
    if (!buffer)
        return -1;
    for (int32_t i = 0; i < kMostBuffers; ++i) {
        if (m_buffers[size_t(i)].get() == buffer)
            return i;
    }
    return -1;
}

void BufferedVideoPlane::markIdle(const VideoPlaneBuffer* buffer)
{
    const int32_t index = indexOf(buffer);
    if (index >= 0)
        m_busy[size_t(index)] = false;
}

bool BufferedVideoPlane::selectBuffer(const VideoPlaneBuffer* buffer)
{
    const int32_t index = indexOf(buffer);
    if (index < 0)
        return false;
    m_current = index;
    // Only a plane without content is given a generation here; one that already has content keeps
    // its own.
    if (contentGeneration() == kNoContent)
        setContentGeneration(0);
    if (buffer->width() != frameWidth() || buffer->height() != frameHeight()) {
        setFrameSize(buffer->width(), buffer->height());
        updatePlacement(false, true);
    }
    return true;
}

void BufferedVideoPlane::releaseIdleBuffers()
{
    for (int32_t i = 0; i < kMostBuffers; ++i) {
        if (m_busy[size_t(i)] || !m_buffers[size_t(i)])
            continue;
        // The subclass is told while the buffer still exists. The slot stays in the ring, empty,
        // until fillSlot makes a new buffer for it.
        releaseBuffer(i);
        m_buffers[size_t(i)].reset();
    }
}

void BufferedVideoPlane::resizeBuffers(int32_t width, int32_t height)
{
    // Busy buffers are refitted too and keep their busy marks. A slot that cannot be filled does
    // not stop the others.
    for (int32_t i = 0; i < m_count; ++i)
        fillSlot(i, width, height);
    setFrameSize(width, height);
    m_current = -1;
}

} // namespace coreplayer
