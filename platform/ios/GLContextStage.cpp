/*
 * Answers the player's questions about its stage by passing them on: the bitmap and the renderer
 * come from the display context, and are null while none is set, and the rest comes from the stage
 * view. The one thing it manages itself is the list of dirty rectangles.
 */
#include "platform/ios/GLContextStage.h"

#include <utility>

#include "platform/ios/CTStageView.h"
#include "platform/ios/GLDisplayContext.h"

namespace vyr {

void GLContextStage::setContext(GLDisplayContext* context)
{
    m_context = context;
    // Rectangles gathered under the former context are not carried over to the new one.
    m_dirty.clear();
}

coreplayer::PlatformBitmap* GLContextStage::platformBitmap()
{
    return m_context ? m_context->screenBitmap() : nullptr;
}

coreplayer::GpuRenderer* GLContextStage::gpuRenderer()
{
    return m_context ? m_context->gpuRenderer() : nullptr;
}

coreplayer::SRECT GLContextStage::contentRect() const
{
    return m_stageView.contentRect();
}

bool GLContextStage::isFullScreen() const
{
    return m_stageView.isFullScreen();
}

void GLContextStage::antialiasFactorChanged(int32_t factor)
{
    m_stageView.antialiasFactorChanged(factor);
}

void GLContextStage::requestRedraw(bool now)
{
    m_stageView.requestRedraw(now);
}

bool GLContextStage::canDrawNow() const
{
    return m_stageView.canDrawNow();
}

std::vector<coreplayer::SRECT> GLContextStage::dirtyRects()
{
    // Taking the list also empties it, so a rectangle is handed out once.
    return std::exchange(m_dirty, {});
}

coreplayer::SRECT GLContextStage::fullScreenContent()
{
    return coreplayer::SRECT{coreplayer::DisplayContext::kEmptyRectMarker, 0, 0, 0};
}

} // namespace vyr
