/*
 * Ties a surface's 2D context to device coordinates for as long as the object lives. The
 * constructor saves the graphics state and clips it and the destructor restores it, so contexts
 * over one surface must end in the reverse order of their making.
 */
#include "platform/ios/text/CTDrawingContext.h"

#include <algorithm>

#include "player/render/surface/CGBitmapSurface.h"

namespace vyr {

CTDrawingContext::CTDrawingContext(coreplayer::CGBitmapSurface* surface, const coreplayer::SRECT* clip,
                                   int32_t originX, int32_t originY)
    : m_surface(surface)
    , m_originX(originX)
    , m_originY(originY)
    , m_graphics(surface ? surface->cgContext() : nullptr)
{
    if (clip) {
        m_clip = *clip;
    } else if (surface) {
        // Min and max keep the edges ordered when an extent is negative: width -10 at origin 5
        // gives -5 to 5.
        m_clip = coreplayer::SRECT{originX + std::min(0, surface->width()), originX + std::max(0, surface->width()),
                                   originY + std::min(0, surface->height()), originY + std::max(0, surface->height())};
    }
    if (!m_graphics)
        return;
    // The accessors, not the parameters they hide, since only they add a borrowed region's corner:
    // origin 100 with a lock rectangle at 30 gives 130.
    const int32_t x = this->originX(), y = this->originY();
    m_graphics->save();
    m_graphics->clipToRect(m_clip.xmin - x, m_clip.ymin - y, m_clip.xmax - m_clip.xmin, m_clip.ymax - m_clip.ymin);
}

CTDrawingContext::~CTDrawingContext()
{
    if (m_graphics)
        m_graphics->restore();
}

int32_t CTDrawingContext::originX() const
{
    const bool region = m_surface && (m_surface->flags() & coreplayer::kSurfaceBorrowedPixels);
    return m_originX + (region ? m_surface->lockRect().xmin : 0);
}

int32_t CTDrawingContext::originY() const
{
    const bool region = m_surface && (m_surface->flags() & coreplayer::kSurfaceBorrowedPixels);
    return m_originY + (region ? m_surface->lockRect().ymin : 0);
}

} // namespace vyr
