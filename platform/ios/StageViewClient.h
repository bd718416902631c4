#pragma once

// The client of the player's view over a stage view that no window of the
// application shows yet: the stage view's content is the display area.
// The display context follows the player's OpenGL ES kind: the gpu render
// mode's and the direct one's draw with the player's context on the stage
// view's layer, any other draws in software through a StageDisplayContext.
// A stage view that lies in the application's root view hands script's
// turns of the stage to that view's controller, which turns the root view
// and, with it, this stage. Everything else a window would answer is
// refused, as the default client does.

#include "platform/ios/CTStageView.h"
#include "platform/ios/GLContextStage.h"
#include "platform/ios/PlayerDisplayHost.h"
#include "platform/ios/gl/EAGLPlatform.h"
#include "player/view/NullViewClient.h"

namespace vyr {

class CTPlayer;
class CTStageViewSide;

class StageViewClient : public coreplayer::NullViewClient, private EAGLSurfaceSource {
public:
    // The player, the stage view and the application's stage view (null
    // for none) outlive the client.
    StageViewClient(coreplayer::View* view, CTPlayer& player, CTStageView& stageView,
                    CTStageViewSide* applicationView = nullptr);

    bool isFullScreen() override { return m_stageView.isFullScreen(); }
    bool canPaint() override { return true; }
    bool paintFinished() override { return true; }
    void getContentPixelSize(coreplayer::SRECT& out) override { out = m_stageView.contentRect(); }
    void getDisplayPixelSize(coreplayer::SRECT& out) override { out = m_stageView.contentRect(); }
    bool turnsStage() override;
    void setOrientation(int32_t orientation) override;
    // One context, whatever the kind the view asks for; null when the GL
    // one cannot be set up.
    std::unique_ptr<coreplayer::DisplayContext> createDisplayContext(int32_t kind, uint32_t renderMode,
                                                                     const coreplayer::SRECT& size,
                                                                     const coreplayer::SRECT& pixelSize) override;
    void displayContextGoing(coreplayer::DisplayContext* context) override;

private:
    std::shared_ptr<host::EaglContext> eaglContext() override;
    host::EaglLayer* stageLayer() override;
    std::unique_ptr<GLDisplayContext> makeGLContext(int32_t width, int32_t height);

    CTPlayer& m_player;
    CTStageView& m_stageView;
    CTStageViewSide* m_applicationView;
    PlayerDisplayHost m_host;
    GLContextStage m_glStage;
};

} // namespace vyr
