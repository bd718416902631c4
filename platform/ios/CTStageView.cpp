#include "platform/ios/CTStageView.h"

namespace vyr {

using coreplayer::SRECT;

namespace {

SRECT toRect(const host::HeadlessView::Rect& r)
{
    if (r.width <= 0 || r.height <= 0)
        return SRECT();
    return SRECT{r.x, r.x + r.width, r.y, r.y + r.height};
}

} // namespace

CTStageView::CTStageView(host::HeadlessView& window, TVgc::SpinLock& lock) : m_window(window), m_surface(lock, window)
{
}

SRECT CTStageView::contentRect() const
{
    return toRect(host::HeadlessView::Rect{0, 0, m_surface.width(), m_surface.height()});
}

SRECT CTStageView::backBufferRect() const
{
    return toRect(m_window.backBuffer());
}

void CTStageView::present(const SRECT& rect)
{
    if (rect.isEmpty() || rect.xmax <= rect.xmin || rect.ymax <= rect.ymin)
        return;
    m_window.present(host::HeadlessView::Rect{rect.xmin, rect.ymin, rect.xmax - rect.xmin, rect.ymax - rect.ymin});
}

} // namespace vyr
