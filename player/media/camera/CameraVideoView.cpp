/*
 * Fills a view's bitmap from a raw camera frame, a Sorenson picture or another view. Each way
 * calls prepare for the size it needs before it locks the bitmap, and reports failure when there
 * are no pixels to write to.
 */
#include "player/media/camera/CameraVideoView.h"

#include "player/media/video/BitmapDestination.h"
#include "player/media/video/SorensonFrame.h"
#include "player/media/video/SorensonKit.h"
#include "player/render/bitmap/BitmapFormat.h"

#include <algorithm>
#include <cstring>

namespace coreplayer {

bool CameraVideoView::prepare(int32_t width, int32_t height)
{
    // Bits of the same size are kept, so a steady stream of frames does not allocate a bitmap each
    // time.
    if (m_bitmap.hasBits() && m_bitmap.width() == width && m_bitmap.height() == height)
        return true;
    // The old picture is released before the new bits are made, so it is lost even when createBits
    // fails.
    m_bitmap.releaseBits();
    if (!m_bitmap.createBits(bmArgb32, width, height, nullptr, false, true))
        return false;
    m_bitmap.setHasAlpha(false);
    return true;
}

bool CameraVideoView::draw(const CameraFrameView& frame)
{
    if (!prepare(frame.width, frame.height))
        return false;
    m_bitmap.lockBits(true);
    uint8_t* pixels = m_bitmap.pixels();
    if (pixels)
        copyFrameToBitmap(frame, pixels, m_bitmap.rowBytes(), m_bitmap.width(), m_bitmap.height());
    // Reached with null pixels too, so that the lock above is always paired.
    m_bitmap.unlockBits();
    return pixels != nullptr;
}

bool CameraVideoView::drawDecoded(SorensonFrame& decoder, const uint8_t* data, int32_t length)
{
    if (!prepare(decoder.pictureWidth(), decoder.pictureHeight()))
        return false;
    m_bitmap.lockBits(true);
    const PixelDestination destination = bitmapDestination(m_bitmap);
    // The base is tested first, so the decoder does not run without a destination; any status but
    // kSorensonOk counts as a failure.
    const bool decoded = destination.base && decoder.decode(data, length, &destination) == kSorensonOk;
    m_bitmap.unlockBits();
    return decoded;
}

bool CameraVideoView::copyFrom(CameraVideoView& first)
{
    if (!first.m_bitmap.hasBits() || !prepare(first.m_bitmap.width(), first.m_bitmap.height()))
        return false;
    first.m_bitmap.lockBits(false);
    m_bitmap.lockBits(true);
    const uint8_t* from = first.m_bitmap.pixels();
    uint8_t* to = m_bitmap.pixels();
    if (from && to) {
        // The two bitmaps may differ in row stride, so each side steps by its own and the copy
        // takes the shorter length.
        const size_t rowBytes = size_t(std::min(m_bitmap.rowBytes(), first.m_bitmap.rowBytes()));
        for (int32_t y = 0; y < m_bitmap.height(); ++y)
            std::memcpy(to + size_t(y) * size_t(m_bitmap.rowBytes()),
                        from + size_t(y) * size_t(first.m_bitmap.rowBytes()), rowBytes);
    }
    m_bitmap.unlockBits();
    first.m_bitmap.unlockBits();
    return from && to;
}

} // namespace coreplayer
