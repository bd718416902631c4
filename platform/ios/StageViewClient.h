#pragma once

// The client of the player's view over a stage view that no window of the
// application shows yet: the stage view's content is the display area,
// drawn through a StageDisplayContext; everything else a window would
// answer is refused, as the default client does.

#include "platform/ios/CTStageView.h"
#include "player/view/NullViewClient.h"

namespace vyr {

class StageViewClient : public coreplayer::NullViewClient {
public:
    // The stage view outlives the client.
    StageViewClient(coreplayer::View* view, CTStageView& stageView) : NullViewClient(view), m_stageView(stageView) {}

    bool isFullScreen() override { return m_stageView.isFullScreen(); }
    bool canPaint() override { return true; }
    bool paintFinished() override { return true; }
    void getContentPixelSize(coreplayer::SRECT& out) override { out = m_stageView.contentRect(); }
    void getDisplayPixelSize(coreplayer::SRECT& out) override { out = m_stageView.contentRect(); }
    // One context, whatever the kind: the stage view draws in software.
    std::unique_ptr<coreplayer::DisplayContext> createDisplayContext(int32_t kind, uint32_t renderMode,
                                                                     const coreplayer::SRECT& size,
                                                                     const coreplayer::SRECT& pixelSize) override;

private:
    CTStageView& m_stageView;
};

} // namespace vyr
