#pragma once

// The shell's stage view: presents a display list in a window of the host
// and draws in software into the window's memory surface. Its answers (may
// it draw now, full screen, back buffer) and the notices it gets are the
// window's, so that a test installs a window to steer it.

#include "platform/host/view/HeadlessView.h"
#include "platform/ios/StageWindowSurface.h"
#include "player/display/PlatformView.h"

namespace vyr {

class CTStageView : public coreplayer::PlatformView {
public:
    // lock: the players' spin lock, taken by the surface's locks. The window
    // must outlive the view and keep its size while the view lives.
    CTStageView(host::HeadlessView& window, TVgc::SpinLock& lock);

    coreplayer::PlatformBitmap* platformBitmap() override { return &m_surface; }
    coreplayer::SRECT contentRect() const override;
    bool isFullScreen() const override { return m_window.isFullScreen(); }
    coreplayer::SRECT backBufferRect() const override;
    void antialiasFactorChanged(int32_t factor) override { m_window.antialiasFactorChanged(factor); }
    void requestRedraw(bool now) override { m_window.requestRedraw(now); }
    void refreshOverlay() override { m_window.refreshOverlay(); }
    bool canDrawNow() const override { return m_window.canDrawNow(); }
    // The window's memory keeps its last frame: a stage without a
    // background colour is cleared where it is painted.
    bool clearsUnfilledBackground() const override { return true; }
    void enterWindowSection() override { m_window.enterCritical(); }
    void leaveWindowSection() override { m_window.leaveCritical(); }
    void present(const coreplayer::SRECT& rect) override;

    host::HeadlessView& window() const { return m_window; }
    StageWindowSurface& surface() { return m_surface; }

private:
    host::HeadlessView& m_window;
    StageWindowSurface m_surface;
};

} // namespace vyr
