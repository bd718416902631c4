#include "player/media/camera/CameraVideoView.h"

#include "player/render/bitmap/BitmapFormat.h"

namespace coreplayer {

bool CameraVideoView::draw(const CameraFrameView& frame)
{
    if (!m_bitmap.hasBits() || m_bitmap.width() != frame.width || m_bitmap.height() != frame.height) {
        m_bitmap.releaseBits();
        if (!m_bitmap.createBits(bmArgb32, frame.width, frame.height, nullptr, false, true))
            return false;
        m_bitmap.setHasAlpha(false);
    }
    m_bitmap.lockBits(true);
    uint8_t* pixels = m_bitmap.pixels();
    if (pixels)
        copyFrameToBitmap(frame, pixels, m_bitmap.rowBytes(), m_bitmap.width(), m_bitmap.height());
    m_bitmap.unlockBits();
    return pixels != nullptr;
}

} // namespace coreplayer
