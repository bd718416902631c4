/*
 * Stands between the stage window, the player and the root view's controller. Each clock tick,
 * load or pause looks the player up again, so the view follows the runtime's player as it comes
 * and goes. Orientation and full-screen calls go to the controller once a root view is set, and to
 * local fields or the stage window before that. Sizes are given in points, the window's pixels
 * divided by the scale.
 */
#include "platform/ios/app/CTAppStageView.h"

#include "host/alert/AlertSink.h"
#include "host/foundation/NotificationCenter.h"
#include "host/runloop/RunLoop.h"
#include "host/uikit/DeviceProfile.h"
#include "host/view/HeadlessView.h"
#include "platform/ios/app/CTStandaloneView.h"
#include "platform/ios/app/CTStandaloneViewController.h"
#include "platform/ios/player/CTPlayer.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "player/core/runtime/VyrRuntime.h"

namespace vyr {

// A scale of zero or less counts as 1, which keeps the divisions here and in boundsSize valid: 640
// pixels at scale 2 give 320 points, at scale 0 they give 640. The animation is the last member
// declared, so the clock is built after the fields its tick reads and destroyed before them.
CTAppStageView::CTAppStageView(host::HeadlessView& window, double scale)
    : host::UIView(Rect{0, 0, window.width() / (scale > 0 ? scale : 1), window.height() / (scale > 0 ? scale : 1)},
                   "CTStageView"),
      m_window(window)
    , m_scale(scale > 0 ? scale : 1)
    , m_animation(host::RunLoop::main(), &CTAppStageView::onTick, this, host::DeviceProfile::current().systemVersion)
{
    if (!m_animation.startAnimation(false))
        host::AlertSink::current().logLine("stage view: the main run loop refused the frame clock\n");
}

// The shell's globals make every player of the runtime a device player.
CTPlayer* CTAppStageView::player() const
{
    // With a runtime its answer is final, even when null: m_player is not a fallback then. The
    // cast is unchecked and relies on the runtime's player being a CTPlayer.
    if (coreplayer::VyrRuntime::exists())
        return static_cast<CTPlayer*>(coreplayer::VyrRuntime::instance().player());
    return m_player;
}

bool CTAppStageView::loadMovie(const char* url)
{
    // Forgotten before the player is looked up, so the old context is gone even when the load
    // fails.
    m_displayContext = nullptr;
    CTPlayer* target = player();
    return target && target->loadMovie(url);
}

void CTAppStageView::unloadMovie()
{
    if (CTPlayer* target = player())
        target->unloadMovie();
    // Clears only the player set here; while a runtime exists, player() still returns the
    // runtime's.
    m_player = nullptr;
}

void CTAppStageView::pause()
{
    CTPlayer* target = player();
    // The body holds the bare pointer and runs only after the null check below.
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
    // Set before the post, so an observer that asks loaded() during the notification gets true.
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
    return m_rootView ? m_rootView->controller().isFullScreen() : m_window.isFullScreen();
}

void CTAppStageView::setFullScreen(bool on)
{
    if (m_rootView)
        m_rootView->controller().setFullScreen(on);
    else
        m_window.setFullScreen(on);
}

int32_t CTAppStageView::orientation()
{
    return m_rootView ? static_cast<int32_t>(m_rootView->controller().orientation()) : m_orientation;
}

void CTAppStageView::setOrientation(int32_t orientation)
{
    if (m_rootView)
        m_rootView->controller().setOrientation(orientation);
    else
        m_orientation = orientation;
}

int32_t CTAppStageView::pendingOrientation()
{
    return m_rootView ? static_cast<int32_t>(m_rootView->controller().pendingOrientation()) : m_orientation;
}

void CTAppStageView::setAspectRatio(int32_t aspectRatio)
{
    // Kept even when a controller takes the value, so that a root view set later starts from the
    // latest one. setAutoOrients does the same, while setOrientation stores locally only without a
    // root view.
    m_aspectRatio = aspectRatio;
    if (m_rootView)
        m_rootView->controller().setAspectRatio(aspectRatio);
}

int32_t CTAppStageView::aspectRatio() const
{
    return m_rootView ? m_rootView->controller().aspectRatio() : m_aspectRatio;
}

bool CTAppStageView::autoOrients()
{
    return m_rootView ? m_rootView->controller().autoOrients() : m_autoOrients;
}

void CTAppStageView::setAutoOrients(bool on)
{
    m_autoOrients = on;
    if (m_rootView)
        m_rootView->controller().setAutoOrients(on);
}

void CTAppStageView::setRootView(CTStandaloneView* rootView)
{
    m_rootView = rootView;
    if (!rootView)
        return;
    // Only these two settings are handed over; the locally kept orientation is not, and the
    // controller's own answers from here on.
    rootView->controller().setAspectRatio(m_aspectRatio);
    rootView->controller().setAutoOrients(m_autoOrients);
}

// The process's stage window shows full screen as the root view
// controller does.
void CTAppStageView::updateFullScreenRect()
{
    if (!m_rootView)
        return;
    m_window.setFullScreen(m_rootView->controller().isFullScreen());
    m_rootView->updateFullScreenRect();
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
    // Both sides change together with the flag, so the content getters switch from window size to
    // movie size at once, even for a movie of size zero.
    m_content = {static_cast<double>(width), static_cast<double>(height)};
    m_contentSized = true;
}

} // namespace vyr
