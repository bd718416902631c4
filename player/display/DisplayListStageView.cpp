#include <algorithm>
#include <cmath>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/FrameTimerState.h"
#include "player/core/vm/EventReceiverLookup.h"
#include "player/display/DisplayList.h"
#include "player/display/PlatformView.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/core/VmObject.h"

// The stage view: the stage size scripts see and the stage matrix that fits
// the shown movie into the view, recomputed when the view changes size or a
// presentation setting changes.

namespace coreplayer {

namespace {

constexpr int32_t kTwipsPerPixel = 20;
constexpr int32_t kLastOldQualityVersion = 7;

int32_t width(const SRECT& rect) { return rect.isEmpty() ? 0 : rect.xmax - rect.xmin; }
int32_t height(const SRECT& rect) { return rect.isEmpty() ? 0 : rect.ymax - rect.ymin; }

} // namespace

void DisplayList::applyViewResize(int32_t mode)
{
    updateStageSize();
    if (!m_view)
        return;
    chooseQualityFlags();
    StageMatrixRequest request;
    request.shift = m_player->renderQuality().quality;
    const CorePlayer::StageRect& stageRect = m_player->stageRect();
    const bool stageRectSet = stageRect.xmax > stageRect.xmin && stageRect.ymax > stageRect.ymin;
    request.frame = shownFrame();
    if (stageRectSet && m_view->isFullScreen()) {
        request.view = SRECT{stageRect.xmin, stageRect.xmax, stageRect.ymin, stageRect.ymax};
        request.flags = StageSettings::kNoScale | StageSettings::kFullScreenSource;
        request.fullScreenSource = true;
    } else {
        request.view = m_view->contentRect();
        request.flags = m_stageSettings.stageFlags;
        const bool noScale = (request.flags & StageSettings::kScaleModeMask) == StageSettings::kNoScale;
        if (!m_stageSettings.zoomRect.isEmpty() && !noScale)
            request.frame = m_stageSettings.zoomRect;
    }
    computeStageMatrix(request);
    if (mode == kResizeAndRender)
        renderFrame();
    else if (mode == kResizeAndInvalidate)
        m_view->requestRedraw(false);
}

// ---- Zoom ------------------------------------------------------------------------------

namespace {

void leaveNoScale(StageSettings& settings)
{
    if ((settings.stageFlags & StageSettings::kScaleModeMask) == StageSettings::kNoScale)
        settings.stageFlags &= ~StageSettings::kScaleModeMask;
}

// Moves the span [low, high) by the least that starts it at or after
// first; then, the same way, ends it at or before last. In 64 bits: the
// debugger may ask for a span or a centre near the ends of the 32-bit range.
void moveInside(int64_t& low, int64_t& high, int64_t first, int64_t last)
{
    if (low < first) {
        high += first - low;
        low = first;
    }
    if (high > last) {
        low -= high - last;
        high = last;
    }
}

int32_t saturated(int64_t side) { return int32_t(std::clamp<int64_t>(side, INT32_MIN, INT32_MAX)); }

} // namespace

void DisplayList::zoomTo(int32_t width, int32_t height, SPOINT centre)
{
    if (m_player->frameTimer().paused)
        return;
    leaveNoScale(m_stageSettings);
    const SRECT view = m_view ? m_view->contentRect() : SRECT();
    const SRECT frame = shownFrame();
    // A twip a pixel: 20 times the movie's size.
    const int64_t w = std::max<int64_t>(width, coreplayer::width(view));
    const int64_t h = std::max<int64_t>(height, coreplayer::height(view));
    int64_t xmin = centre.x - w / 2;
    int64_t xmax = xmin + w;
    int64_t ymin = centre.y - h / 2;
    int64_t ymax = ymin + h;
    moveInside(xmin, xmax, frame.xmin, frame.xmax);
    moveInside(ymin, ymax, frame.ymin, frame.ymax);
    SRECT zoom{saturated(xmin), saturated(xmax), saturated(ymin), saturated(ymax)};
    SRECT::intersect(zoom, zoom, frame);
    const bool wholeFrame = !zoom.isEmpty() && zoom.xmin <= frame.xmin && zoom.xmax >= frame.xmax
                            && zoom.ymin <= frame.ymin && zoom.ymax >= frame.ymax;
    if (zoom.isEmpty() || wholeFrame) {
        zoomReset();
        return;
    }
    m_stageSettings.zoomRect = zoom;
    applyViewResize(kResizeAndInvalidate);
}

void DisplayList::zoomBy(int32_t factor, const SPOINT* viewPoint)
{
    if (m_player->frameTimer().paused || !m_view)
        return;
    MATRIX device;
    deviceMatrixFromStage(device);
    MATRIX toStage;
    if (!MATRIX::invert(device, toStage, m_player))
        return;
    SRECT visible;
    MATRIX::transformRect(toStage, m_view->contentRect(), visible);
    if (visible.isEmpty())
        return;
    SPOINT centre{(visible.xmin + visible.xmax) / 2, (visible.ymin + visible.ymax) / 2};
    if (viewPoint)
        MATRIX::transformPoint(toStage, *viewPoint, centre);
    const auto scaled = [factor](int32_t side) {
        return saturated((int64_t(side) * factor + 0x8000) >> 16);
    };
    zoomTo(scaled(coreplayer::width(visible)), scaled(coreplayer::height(visible)), centre);
}

void DisplayList::zoomReset()
{
    if (m_player->frameTimer().paused)
        return;
    leaveNoScale(m_stageSettings);
    m_stageSettings.zoomRect.setEmpty();
    applyViewResize(kResizeAndInvalidate);
}

void DisplayList::zoomShowAll()
{
    if (m_player->frameTimer().paused)
        return;
    m_stageSettings.zoomRect.setEmpty();
    m_stageSettings.stageFlags = (m_stageSettings.stageFlags & ~StageSettings::kScaleModeMask) | StageSettings::kNoScale;
    applyViewResize(kResizeAndInvalidate);
}

bool DisplayList::turnViewContent()
{
    if (!m_view)
        return false;
    const SRECT content = m_view->contentRect();
    if (content.isEmpty() || !m_view->resizeContent(height(content), width(content)))
        return false;
    attachView(m_view);
    return true;
}

void DisplayList::updateStageSize()
{
    StageSettings& settings = m_stageSettings;
    if ((settings.stageFlags & StageSettings::kScaleModeMask) != StageSettings::kNoScale) {
        const SRECT frame = shownFrame();
        settings.stageWidth = width(frame) / kTwipsPerPixel;
        settings.stageHeight = height(frame) / kTwipsPerPixel;
        refreshFocusRect(m_focusNode);
        return;
    }
    const SRECT content = m_view ? m_view->contentRect() : SRECT();
    double w = width(content);
    double h = height(content);
    const CorePlayer::StageRect& stageRect = m_player->stageRect();
    const bool fullScreenStage = stageRect.xmax > stageRect.xmin && m_view && m_view->isFullScreen();
    // A display scale of 0 (or one that is not a number) would make the
    // size infinite: the view's pixels are taken as they are.
    if (!fullScreenStage && settings.contentScale > 0) {
        w = std::lround(w / settings.contentScale);
        h = std::lround(h / settings.contentScale);
    }
    const int32_t newWidth = static_cast<int32_t>(w);
    const int32_t newHeight = static_cast<int32_t>(h);
    if (settings.stageSizeKnown && settings.stageHeight != 0 && newWidth == settings.stageWidth
        && newHeight == settings.stageHeight) {
        refreshFocusRect(m_focusNode);
        return;
    }
    settings.stageWidth = newWidth;
    settings.stageHeight = newHeight;
    settings.stageSizeKnown = true;
    refreshFocusRect(m_focusNode);
    if (!m_player->life().resetting)
        announceStageResize();
}

void DisplayList::announceStageResize()
{
    auto* stageObject = m_rootNode ? static_cast<razuvez::VmObject*>(m_rootNode->getScriptObject()) : nullptr;
    if (ScriptEventReceiver* stage = eventReceiverOf(stageObject))
        m_player->broadcasts().onStageResize(stage);
    // The older engine's Stage listeners of the domains this list shows.
    m_player->broadcastToClass("Stage", "onResize", nullptr, 0, true, this);
}

SRECT DisplayList::shownFrame() const
{
    return m_rootMovie ? m_rootMovie->frameRect() : SRECT();
}

// Newer movies turn anti-aliasing and bitmap smoothing off only at the
// lowest quality; older ones with a timeline of their own keep them off
// unless the best quality was asked for.
void DisplayList::chooseQualityFlags()
{
    StageSettings& settings = m_stageSettings;
    if (governingSwfVersion() > kLastOldQualityVersion) {
        settings.qualityFlagA = m_player->renderQuality().quality == 0;
        settings.qualityFlagB = m_player->renderQuality().bestQuality;
        return;
    }
    settings.qualityFlagA = m_rootMovie && m_rootMovie->frameCount() >= 2 && !m_player->renderQuality().bestQuality;
    settings.qualityFlagB = false;
}

} // namespace coreplayer
