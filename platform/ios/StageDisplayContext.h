#pragma once

// The display context of a stage view: the view's surface (its screen
// bitmap, or the window's memory) is what the display list draws into, and
// the regions a frame painted are shown once, as the stage view presents
// its frames.

#include "platform/ios/CTStageView.h"
#include "player/core/player/DisplayContext.h"

namespace vyr {

class StageDisplayContext : public coreplayer::DisplayContext {
public:
    // The stage view outlives the context.
    explicit StageDisplayContext(CTStageView& view) : m_view(view) {}

    coreplayer::PlatformBitmap* surface() override { return m_view.platformBitmap(); }
    coreplayer::PlatformView* stageView() override { return &m_view; }
    // The window takes the size and the stage view follows it.
    bool resize(const coreplayer::SRECT& size, const coreplayer::SRECT& pixelSize) override;
    // Regions are painted, and the stage view shows what the frame painted,
    // while the view paints frames.
    void drawRegion(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void present(int32_t) override;
    coreplayer::GpuRenderer* gpuRenderer() override { return m_view.gpuRenderer(); }

protected:
    int32_t bitmapWidth() override;
    int32_t bitmapHeight() override;
    bool viewIsFullScreen() override { return m_view.isFullScreen(); }
    void viewPixelSize(int32_t* width, int32_t* height) override;
    coreplayer::SRECT fullScreenContentRect() override { return m_view.contentRect(); }

private:
    CTStageView& m_view;
};

} // namespace vyr
