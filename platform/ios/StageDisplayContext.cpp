/*
 * Passes the display list's sizing, painting and presenting on to the stage view, which supplies
 * the surface and the window. Painting and presenting share one condition, paintsFrames, so a view
 * that paints no frames is neither drawn into nor shown.
 */
#include "platform/ios/StageDisplayContext.h"

#include "player/render/surface/PlatformBitmap.h"

namespace vyr {

bool StageDisplayContext::resize(const coreplayer::SRECT& size, const coreplayer::SRECT&)
{
    return m_view.resizeContent(size.xmax - size.xmin, size.ymax - size.ymin);
}

void StageDisplayContext::drawRegion(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (m_view.paintsFrames())
        DisplayContext::drawRegion(x, y, width, height);
}

void StageDisplayContext::present(int32_t)
{
    if (m_view.paintsFrames())
        m_view.presentFrame();
}

// The view may have no bitmap, and its width is then 0.
int32_t StageDisplayContext::bitmapWidth()
{
    const coreplayer::PlatformBitmap* bitmap = m_view.platformBitmap();
    return bitmap ? bitmap->width() : 0;
}

int32_t StageDisplayContext::bitmapHeight()
{
    const coreplayer::PlatformBitmap* bitmap = m_view.platformBitmap();
    return bitmap ? bitmap->height() : 0;
}

void StageDisplayContext::viewPixelSize(int32_t* width, int32_t* height)
{
    *width = m_view.window().width();
    *height = m_view.window().height();
}

} // namespace vyr
