#include "player/view/SoftwareVideoPlane.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "player/render/bitmap/SBitmapCore.h"
#include "player/view/VideoFrameBuffer.h"

namespace coreplayer {

SoftwareVideoPlane::SoftwareVideoPlane(VideoPlaneOwner* owner, bool markFrames)
    : BufferedVideoPlane(owner), m_marksFrames(markFrames)
{
}

// The buffers go while the lock still stands: a bitmap handed out stays
// with the plane, which destroys it last.
SoftwareVideoPlane::~SoftwareVideoPlane()
{
    for (int32_t i = 0; i < kMostBuffers; ++i)
        slot(i).reset();
    for (std::unique_ptr<VideoFrameBuffer>& frame : m_decoderFrames)
        frame.reset();
    destroyReleased(m_ringHandOut);
    destroyReleased(m_decoderHandOut);
}

VideoFrameBuffer* SoftwareVideoPlane::frameBuffer(int32_t index) const
{
    return static_cast<VideoFrameBuffer*>(buffer(index));
}

std::unique_ptr<VideoPlaneBuffer> SoftwareVideoPlane::createBuffer(int32_t, int32_t width, int32_t height)
{
    return std::make_unique<VideoFrameBuffer>(*this, width, height);
}

// A buffer that cannot take the size is replaced by a new one. The ring's
// slots and current index change under the lock the drawing thread reads
// them with.
void SoftwareVideoPlane::updateBuffer(int32_t index, int32_t width, int32_t height)
{
    std::lock_guard<TVgc::TMutex> hold(m_lock);
    auto* frame = static_cast<VideoFrameBuffer*>(slot(index).get());
    if (frame->resize(width, height))
        return;
    slot(index) = createBuffer(index, width, height);
}

bool SoftwareVideoPlane::resize(int32_t width, int32_t height)
{
    std::lock_guard<TVgc::TMutex> hold(m_lock);
    resizeBuffers(width, height);
    for (int32_t i = 0; i < bufferCount(); ++i) {
        if (!frameBuffer(i) || frameBuffer(i)->width() != width || frameBuffer(i)->height() != height)
            return false;
    }
    return true;
}

void SoftwareVideoPlane::selectBuffer(int32_t index)
{
    std::lock_guard<TVgc::TMutex> hold(m_lock);
    BufferedVideoPlane::selectBuffer(frameBuffer(index));
}

VideoUploadTarget* SoftwareVideoPlane::buffer(int32_t index)
{
    return frameBuffer(index);
}

void SoftwareVideoPlane::setColorSetup(const VideoColorSetup& setup)
{
    setColorSpaceIndex(setup.colorSpaceIndex);
}

void SoftwareVideoPlane::destroyReleased(HandOut& slot)
{
    if (slot.released) {
        slot.bitmap->unlockBits();
        delete slot.bitmap;
    }
    slot = HandOut();
}

SBitmapCore* SoftwareVideoPlane::handOut(HandOut& slot, SBitmapCore* bitmap)
{
    destroyReleased(slot);
    slot.bitmap = bitmap;
    return bitmap;
}

SBitmapCore* SoftwareVideoPlane::currentBitmap()
{
    std::lock_guard<TVgc::TMutex> hold(m_lock);
    VideoFrameBuffer* current = currentIndex() >= 0 ? frameBuffer(currentIndex()) : nullptr;
    return handOut(m_ringHandOut, current ? current->bitmap() : nullptr);
}

bool SoftwareVideoPlane::releaseBufferBitmap(const SBitmapCore* bitmap)
{
    std::lock_guard<TVgc::TMutex> hold(m_lock);
    for (HandOut* slot : {&m_ringHandOut, &m_decoderHandOut}) {
        if (bitmap && slot->bitmap == bitmap && !slot->released) {
            slot->released = true;
            return true;
        }
    }
    return false;
}

void SoftwareVideoPlane::setFrameSize(int32_t width, int32_t height)
{
    std::lock_guard<TVgc::TMutex> hold(m_lock);
    m_decoderWidth = width;
    m_decoderHeight = height;
}

// The decoder writes the frame after the latest finished one, so that the
// frame drawn is never the one being written.
bool SoftwareVideoPlane::lockFrame(const SPOINT& point, uint8_t** pixels, int32_t* rowBytes)
{
    std::lock_guard<TVgc::TMutex> hold(m_lock);
    std::unique_ptr<VideoFrameBuffer>& frame = m_decoderFrames[size_t(m_decoderIndex)];
    if (!frame)
        frame = std::make_unique<VideoFrameBuffer>(*this, m_decoderWidth, m_decoderHeight);
    if (!frame->resize(m_decoderWidth, m_decoderHeight))
        return false;
    return frame->lockForWrite(point, pixels, rowBytes);
}

// A finished frame with pixels becomes the latest; the next one is written
// in the following slot of the four.
void SoftwareVideoPlane::finishFrame()
{
    std::lock_guard<TVgc::TMutex> hold(m_lock);
    VideoFrameBuffer* frame = m_decoderFrames[size_t(m_decoderIndex)].get();
    if (!frame || frame->width() == 0 || frame->height() == 0)
        return;
    frame->finishFrame();
    m_decoderIndex = (m_decoderIndex + 1) % kDecoderFrames;
    m_decoderCount = std::min(m_decoderCount + 1, kDecoderFrames);
}

// A decoder may offer more pairs than there is room for: the first four are kept.
void SoftwareVideoPlane::setCorners(const SRECT* frameCorners, const SRECT* screenCorners, int32_t count)
{
    std::lock_guard<TVgc::TMutex> hold(m_lock);
    m_cornerCount = frameCorners && screenCorners ? std::clamp(count, 0, kMostCorners) : 0;
    std::copy_n(frameCorners, m_cornerCount, m_frameCorners.begin());
    std::copy_n(screenCorners, m_cornerCount, m_screenCorners.begin());
}

void SoftwareVideoPlane::releaseFrames()
{
    std::lock_guard<TVgc::TMutex> hold(m_lock);
    for (std::unique_ptr<VideoFrameBuffer>& frame : m_decoderFrames)
        frame.reset();
    m_decoderIndex = 0;
    m_decoderCount = 0;
}

SBitmapCore* SoftwareVideoPlane::latestFrameBitmap()
{
    std::lock_guard<TVgc::TMutex> hold(m_lock);
    const int32_t latest = (m_decoderIndex + kDecoderFrames - 1) % kDecoderFrames;
    VideoFrameBuffer* frame = m_decoderCount > 0 ? m_decoderFrames[size_t(latest)].get() : nullptr;
    return handOut(m_decoderHandOut, frame ? frame->bitmap() : nullptr);
}

int32_t SoftwareVideoPlane::corners(const SRECT** frameCorners, const SRECT** screenCorners)
{
    std::lock_guard<TVgc::TMutex> hold(m_lock);
    *frameCorners = m_frameCorners.data();
    *screenCorners = m_screenCorners.data();
    return m_cornerCount;
}

} // namespace coreplayer
