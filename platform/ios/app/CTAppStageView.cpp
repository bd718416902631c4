#include "platform/ios/app/CTAppStageView.h"

#include "platform/host/view/HeadlessView.h"

namespace vyr {

CTAppStageView::CTAppStageView(host::HeadlessView& window, double scale)
    : m_window(window), m_scale(scale > 0 ? scale : 1)
{
}

bool CTAppStageView::isFullScreen()
{
    return m_window.isFullScreen();
}

void CTAppStageView::setFullScreen(bool on)
{
    m_window.setFullScreen(on);
}

double CTAppStageView::contentWidth()
{
    return m_contentSized ? m_content.width : boundsSize().width;
}

double CTAppStageView::contentHeight()
{
    return m_contentSized ? m_content.height : boundsSize().height;
}

void CTAppStageView::setNeedsDisplay()
{
    m_window.requestRedraw(false);
}

PlayerStageView::Size CTAppStageView::boundsSize() const
{
    return {m_window.width() / m_scale, m_window.height() / m_scale};
}

void CTAppStageView::setContentSize(int32_t width, int32_t height)
{
    m_content = {static_cast<double>(width), static_cast<double>(height)};
    m_contentSized = true;
}

} // namespace vyr
