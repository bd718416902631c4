#include "platform/ios/app/CTAppStageView.h"

#include "host/alert/AlertSink.h"
#include "host/foundation/NotificationCenter.h"
#include "host/runloop/RunLoop.h"
#include "host/uikit/DeviceProfile.h"
#include "host/view/HeadlessView.h"
#include "platform/ios/player/CTPlayer.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "player/core/runtime/VyrRuntime.h"

namespace vyr {

CTAppStageView::CTAppStageView(host::HeadlessView& window, double scale)
    : m_window(window)
    , m_scale(scale > 0 ? scale : 1)
    , m_animation(host::RunLoop::main(), &CTAppStageView::onTick, this, host::DeviceProfile::current().systemVersion)
{
    if (!m_animation.startAnimation(false))
        host::AlertSink::current().logLine("stage view: the main run loop refused the frame clock\n");
}

// The shell's globals make every player of the runtime a device player.
CTPlayer* CTAppStageView::player() const
{
    if (coreplayer::VyrRuntime::exists())
        return static_cast<CTPlayer*>(coreplayer::VyrRuntime::instance().player());
    return m_player;
}

bool CTAppStageView::loadMovie(const char* url)
{
    m_displayContext = nullptr;
    CTPlayer* target = player();
    return target && target->loadMovie(url);
}

void CTAppStageView::unloadMovie()
{
    if (CTPlayer* target = player())
        target->unloadMovie();
    m_player = nullptr;
}

void CTAppStageView::pause()
{
    CTPlayer* target = player();
    auto body = [target] { target->pause(); };
    if (target)
        coreplayer::PlayerEntryGuard::run(*target, body);
}

void CTAppStageView::resume()
{
    CTPlayer* target = player();
    auto body = [target] { target->resume(); };
    if (target)
        coreplayer::PlayerEntryGuard::run(*target, body);
}

void CTAppStageView::didLoad()
{
    m_loaded = true;
    host::NotificationCenter::current().post(kDidLoadNotification, this);
}

void CTAppStageView::onTick(void* self)
{
    if (CTPlayer* player = static_cast<CTAppStageView*>(self)->player())
        player->onDisplayLinkTick();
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
