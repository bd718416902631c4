#pragma once

// The platform view through which a display list draws with a GL display
// context of the shell's stage: into the context's screen bitmap (the gpu
// mode's layer, drawn by its renderer, or the direct mode's back buffer),
// within the stage view's content. The rectangles the software renderer
// paints between two presents are the frame's dirty rectangles, which the
// direct mode's present blits.

#include <vector>

#include "platform/ios/GLDirectDisplayContext.h"
#include "player/display/PlatformView.h"

namespace vyr {

class CTStageView;
class GLDisplayContext;

class GLContextStage final : public coreplayer::PlatformView, public GLDirectDisplayContext::FrameSource {
public:
    // The stage view outlives this.
    explicit GLContextStage(CTStageView& stageView) : m_stageView(stageView) {}

    // Null while no GL context draws the stage; the context goes first.
    GLDisplayContext* context() const { return m_context; }
    void setContext(GLDisplayContext* context);

    coreplayer::PlatformBitmap* platformBitmap() override;
    coreplayer::GpuRenderer* gpuRenderer() override;
    coreplayer::SRECT contentRect() const override;
    bool isFullScreen() const override;
    void antialiasFactorChanged(int32_t factor) override;
    void requestRedraw(bool now) override;
    bool canDrawNow() const override;
    // Painted, not yet shown: the context's present shows it.
    void present(const coreplayer::SRECT& rect) override { m_dirty.push_back(rect); }

    // Those painted since the last call.
    std::vector<coreplayer::SRECT> dirtyRects() override;
    // The shell's stage keeps the movie's size in full screen too.
    coreplayer::SRECT fullScreenContent() override;

private:
    CTStageView& m_stageView;
    GLDisplayContext* m_context = nullptr;
    std::vector<coreplayer::SRECT> m_dirty;
};

} // namespace vyr
