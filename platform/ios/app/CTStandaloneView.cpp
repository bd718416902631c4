/*
 * Keeps the player's view size, the stage's frame and the background colour in step with the key
 * window. Bounds changes and layout passes end in updateLayout, which hands this view's own bounds
 * to the player, so the bounds or frame must be set before it is called. In full screen with a
 * source rectangle, the view itself is shrunk to the source's shape and centred in the window.
 */
#include "platform/ios/app/CTStandaloneView.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "host/uikit/Application.h"
#include "host/uikit/DeviceProfile.h"
#include "host/uikit/Window.h"
#include "platform/ios/app/CTAppStageView.h"
#include "platform/ios/app/CTStandaloneViewController.h"
#include "platform/ios/app/RootViewPlayer.h"
#include "platform/ios/stage/CTUtilities.h"

namespace vyr {

namespace {

bool isLandscape(int64_t orientation)
{
    return orientation == 3 || orientation == 4;
}

} // namespace

CTStandaloneView::CTStandaloneView(const Rect& frame, CTStandaloneViewController& controller,
                                   CTAppStageView& stageView, RootViewPlayer& player, const host::Window* keyWindow)
    : host::UIView(frame, "CTStandaloneView"),
      m_controller(controller),
      m_player(player),
      m_keyWindow(keyWindow),
      m_stageViewController(std::make_unique<CTStageViewController>(stageView))
{
    m_stageViewController->loadView(keyWindowBounds());
    stageView.setRootView(this);
    stageView.setAutoScalesContent(false);
    addSubview(&stageView);
    setMultipleTouchEnabled(true);
    // Shown until syncBackgroundColor finds a colour in the player.
    setBackgroundColor(kStartColor);
    setContentScaleFactor(CTUtilities::scale());
    for (host::UIView* view : {static_cast<host::UIView*>(this), static_cast<host::UIView*>(&stageView)}) {
        view->setAutoresizingMask(kFlexibleWidthAndHeight);
        view->setContentMode(kTopLeft);
    }
}

CTStandaloneView::~CTStandaloneView()
{
    // The stage view is not owned and may live on, so it must lose both its pointer to this view
    // and its place among the subviews.
    stageView().setRootView(nullptr);
    stageView().removeFromSuperview();
}

host::ViewRect CTStandaloneView::keyWindowBounds() const
{
    return m_keyWindow ? m_keyWindow->bounds() : Rect{};
}

void CTStandaloneView::updateLayout(bool render)
{
    // The casts drop fractions: a width of 320.9 reaches the player as 320.
    m_player.resizeView(static_cast<int32_t>(bounds().width), static_cast<int32_t>(bounds().height), render);
}

void CTStandaloneView::updateLayout()
{
    // Renders at once only while the stage is not loaded but its load code is ready; otherwise the
    // resize just invalidates.
    updateLayout(!m_controller.isStageLoaded() && m_controller.isStageLoadCodeReady());
    if (m_controller.isReorienting())
        m_player.invalidateStage();
}

host::UIView* CTStandaloneView::findNativeMoviePlayerTopLevelView() const
{
    if (subviews().size() <= 1)
        return nullptr;
    for (host::UIView* view : subviews()) {
        // The first subview whose class name is plain UIView, in whatever case, is taken as the
        // movie player's; views with a class name of their own are passed over.
        if (strcasecmp(view->className().c_str(), "UIView") == 0)
            return view;
    }
    return nullptr;
}

void CTStandaloneView::setBounds(const Rect& bounds)
{
    host::UIView* moviePlayer = findNativeMoviePlayerTopLevelView();
    const uint32_t moviePlayerMask = moviePlayer ? moviePlayer->autoresizingMask() : 0;
    // With its mask cleared, the movie player is not resized along with the bounds; it gets its
    // own frame below and then its mask back.
    if (moviePlayer)
        moviePlayer->setAutoresizingMask(0);
    CTAppStageView& stage = stageView();
    // Undoes a scaling mode left by an earlier full-screen pass, before it is decided again.
    stage.setContentMode(kTopLeft);
    host::UIView::setBounds(bounds);
    if (m_player.fullScreenSourceRect() && m_controller.isFullScreen()) {
        const bool pad = host::DeviceProfile::current().idiom == host::DeviceProfile::kPad;
        // A pad scales whenever it is in full screen with a source rectangle, other devices only
        // while turning.
        if (pad || m_controller.isReorienting()) {
            stage.setContentMode(kScaleToFill);
            stage.updateFullScreenRect();
        }
    }
    if (moviePlayer) {
        // The key window's size in the new bounds' shape, on their bottom edge.
        Rect window = keyWindowBounds();
        const bool wide = bounds.width > bounds.height;
        // Bounds of 480 by 300 are wide, so a 320 by 480 window becomes 480 by 320, and the
        // frame's y is 300 - 320 = -20.
        if (wide != (window.width > window.height))
            std::swap(window.width, window.height);
        moviePlayer->setFrame({0, bounds.height - window.height, window.width, window.height});
        moviePlayer->setAutoresizingMask(moviePlayerMask);
    }
    updateLayout();
}

void CTStandaloneView::layoutSubviews()
{
    // On older systems this pass leaves the player's size alone.
    if (host::DeviceProfile::current().systemVersionNumber() >= 8)
        updateLayout();
}

void CTStandaloneView::syncBackgroundColor()
{
    const std::optional<uint32_t> argb = m_player.backgroundColor();
    if (!argb)
        return;
    // The colour is packed as ARGB: 0xff336699 gives red 0.2, green 0.4, blue 0.6 and alpha 1.
    const Color color{((*argb >> 16) & 0xff) / 255.0, ((*argb >> 8) & 0xff) / 255.0, (*argb & 0xff) / 255.0,
                      ((*argb >> 24) & 0xff) / 255.0};
    setBackgroundColor(color);
    if (superview())
        superview()->setBackgroundColor(color);
}

void CTStandaloneView::willReorient()
{
    syncBackgroundColor();
}

void CTStandaloneView::updateFullScreenRect()
{
    const host::DeviceProfile& device = host::DeviceProfile::current();
    const host::Application* application = host::Application::shared();
    Rect screen = keyWindowBounds();
    // Here the status bar takes room from the screen: a bar of 20 on 320 by 480 leaves 320 by 460,
    // starting at y 20.
    if (device.systemVersionNumber() < 7) {
        const double bar = application && !application->statusBarHidden() ? device.statusBarHeight : 0;
        screen = {0, bar, device.screenWidth, device.screenHeight - bar};
    }
    const Rect r = stageView().transform().applyToRect(screen);
    const std::optional<coreplayer::SRECT> source = m_player.fullScreenSourceRect();
    // With nothing to fit, the view takes the whole area and renders at once.
    if (!m_player.hasView() || !stageView().isFullScreen() || !source) {
        setFrame(r);
        updateLayout(true);
        return;
    }
    const Rect window = keyWindowBounds();
    const int64_t statusBar = application ? application->statusBarOrientation() : device.statusBarOrientation;
    // Below system 8 a landscape window keeps the portrait screen's axes.
    const bool exchanged = device.systemVersionNumber() < 8 && isLandscape(statusBar);
    // From here on the axes are those the user sees: an exchanged area of 320 by 480 counts as 480
    // wide and 320 high.
    const double x0 = exchanged ? r.y : r.x;
    const double y0 = exchanged ? r.x : r.y;
    const double w0 = exchanged ? r.height : r.width;
    const double h0 = exchanged ? r.width : r.height;
    const double sourceWidth = source->xmax - source->xmin;
    const double sourceHeight = source->ymax - source->ymin;
    const float sx = static_cast<float>(window.width / sourceWidth);
    const float sy = static_cast<float>(window.height / sourceHeight);
    Rect fitted;
    // The smaller scale wins, so the whole source stays visible. A 640 by 480 source in a 320 by
    // 480 window has scales 0.5 and 1; the view becomes 320 by 240 and moves down by 120.
    if (sx >= sy) {
        fitted.width = std::rint(static_cast<float>(sourceWidth * sy));
        fitted.height = h0;
        fitted.x = x0 + (window.width - fitted.width) * 0.5;
        fitted.y = y0;
    } else {
        fitted.width = w0;
        fitted.height = std::rint(static_cast<float>(sourceHeight * sx));
        fitted.x = x0;
        fitted.y = y0 + (window.height - fitted.height) * 0.5;
    }
    // Back to the window's own axes, which setFrame expects.
    if (exchanged) {
        std::swap(fitted.x, fitted.y);
        std::swap(fitted.width, fitted.height);
    }
    setFrame(fitted);
    updateLayout(true);
}

host::ViewRect CTStandaloneView::bestStageSizeForStageViewFrame() const
{
    Rect window = keyWindowBounds();
    if (CTUtilities::orientation() != 1)
        std::swap(window.width, window.height);
    CTAppStageView& stage = stageView();
    const double contentWidth = stage.contentWidth();
    const double contentHeight = stage.contentHeight();
    // The smaller ratio keeps the content whole: 1024 by 768 in 320 by 480 gives 0.3125, so 320 by
    // 240.
    const double factor = std::min(window.width / contentWidth, window.height / contentHeight);
    return {0, 0, contentWidth * factor, contentHeight * factor};
}

void CTStandaloneView::centerStageView()
{
    CTAppStageView& stage = stageView();
    if (CTUtilities::orientation() != 1) {
        const Rect window = keyWindowBounds();
        Rect frame = stage.frame();
        // The window's height serves as the width across: a stage 400 wide in 480 starts at 40,
        // and one as wide or wider starts at 0.
        frame.x = frame.width < window.height ? (window.height - frame.width) / 2 : 0;
        frame.y = 0;
        stage.setFrame(frame);
    }
    // Asked for in each orientation, even when the frame was not moved.
    stage.setNeedsDisplay();
}

} // namespace vyr
