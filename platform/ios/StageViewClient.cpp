/*
 * Chooses the display context by the player's GL kind: a GL context for ES2 or ES3, otherwise one
 * over the stage view's own surface. A GL context and m_glStage are linked both ways on creation,
 * and displayContextGoing must cut that link before the context dies. The client also serves the
 * EAGL platform as its surface source, with the player's GL context and the stage view's layer.
 */
#include "platform/ios/StageViewClient.h"

#include "platform/ios/GLDirectDisplayContext.h"
#include "platform/ios/GLGpuDisplayContext.h"
#include "platform/ios/StageDisplayContext.h"
#include "platform/ios/player/CTPlayer.h"
#include "platform/ios/player/CTStageViewSide.h"
#include "player/view/View.h"

namespace vyr {

StageViewClient::StageViewClient(coreplayer::View* view, CTPlayer& player, CTStageView& stageView,
                                 CTStageViewSide* applicationView)
    : NullViewClient(view), m_player(player), m_stageView(stageView), m_applicationView(applicationView),
      m_host(player, *view), m_glStage(stageView)
{}

bool StageViewClient::turnsStage()
{
    // Without an application view the stage does not turn, and setOrientation relies on this test
    // before it uses the pointer.
    return m_applicationView && m_applicationView->turnsStage();
}

void StageViewClient::setOrientation(int32_t orientation)
{
    if (turnsStage())
        m_applicationView->setOrientation(orientation);
}

std::unique_ptr<coreplayer::DisplayContext> StageViewClient::createDisplayContext(int32_t, uint32_t,
                                                                                  const coreplayer::SRECT& size,
                                                                                  const coreplayer::SRECT&)
{
    const int32_t kind = m_player.glApiKind();
    if (kind != CTPlayer::kGlApiEs2 && kind != CTPlayer::kGlApiEs3)
        return std::make_unique<StageDisplayContext>(m_stageView);
    std::unique_ptr<GLDisplayContext> context = makeGLContext(size.xmax - size.xmin, size.ymax - size.ymin);
    // A context that cannot draw goes at once, before the display list sees it.
    if (!context->setUp())
        return nullptr;
    // Linked after setUp has succeeded, so m_glStage never holds the context dropped above.
    context->setStageView(&m_glStage);
    m_glStage.setContext(context.get());
    return context;
}

std::unique_ptr<GLDisplayContext> StageViewClient::makeGLContext(int32_t width, int32_t height)
{
    EAGLSurfaceSource& surfaces = *this;
    auto platform = std::make_unique<EAGLPlatform>(&m_player, surfaces);
    // The caller has let just ES2 and ES3 through, so whatever is not ES2 here is ES3.
    if (m_player.glApiKind() == CTPlayer::kGlApiEs2)
        return std::make_unique<GLGpuDisplayContext>(m_host, std::move(platform), width, height);
    return std::make_unique<GLDirectDisplayContext>(m_host, std::move(platform), width, height, &m_glStage);
}

void StageViewClient::displayContextGoing(coreplayer::DisplayContext* context)
{
    // A context other than the linked one leaves the link alone, so the end of an older context
    // does not unhook its successor.
    if (context == static_cast<coreplayer::DisplayContext*>(m_glStage.context()))
        m_glStage.setContext(nullptr);
}

std::shared_ptr<host::EaglContext> StageViewClient::eaglContext()
{
    return m_player.glContextHandle();
}

host::EaglLayer* StageViewClient::stageLayer()
{
    return &m_stageView.layer();
}

} // namespace vyr
