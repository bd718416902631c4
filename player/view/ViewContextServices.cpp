// What the view does around its display context besides drawing: the
// display surface counted in the player's bitmap cache, surfaces made for
// the player's bitmaps, the Dudud3A's 3D context disposed with the display
// context, stage video availability told to the stage, and the sound
// mixer fed before a drawing.

#include <algorithm>
#include <iterator>
#include <mutex>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/display/DisplayList.h"
#include "player/render/surface/PlatformBitmap.h"
#include "player/render/surface/PlatformBitmapItem.h"
#include "player/view/SoftwareVideoPlane.h"
#include "player/view/StageEventRoutes.h"
#include "player/view/View.h"
#include "player/view/ViewDudud3A.h"
#include "player/view/ViewSoundMixer.h"

namespace coreplayer {

namespace {

// The bitmap cache's category of display surfaces (".mem.bitmap.display").
constexpr int32_t kDisplaySurfaceCategory = 11;

constexpr int32_t kStageVideoNoError = 0;
constexpr int32_t kStageVideoWModeIncompatible = 1;
constexpr int32_t kStageVideoUserDisabled = 2;

// From this version on content gets a stage video without hardware planes.
constexpr int32_t kLastVersionWithoutSoftwareStageVideo = 25;

} // namespace

void View::accountDisplaySurface()
{
    PlatformBitmap* surface = m_displayContext ? m_displayContext->surface() : nullptr;
    if (m_player && surface && !surface->accountingItem())
        trackPlatformBitmap(m_player->bitmapCache(), *surface, kDisplaySurfaceCategory);
}

std::unique_ptr<PlatformBitmap> View::createPlatformSurface(int32_t width, int32_t height, uint32_t format,
                                                            uint32_t flags)
{
    if (m_displayContext)
        return m_displayContext->createPlatformBitmap(width, height, format, flags);
    if (flags & kSurfaceCpuAddressable)
        return m_client->createSurface(width, height, format, flags);
    return nullptr;
}

void View::setDudud3A(int32_t index, ViewDudud3A* dudud3A)
{
    if (index != 0 || dudud3A == m_dudud3A)
        return;
    disposeDudud3AContext();
    m_dudud3A = dudud3A;
    updateStageVideoHost();
}

int32_t View::displayState() const { return m_displayContext ? m_displayContext->displayState() : 0; }

Dudud3ALayer* View::dudud3ALayer(int32_t index) const
{
    return m_displayContext ? m_displayContext->dudud3ALayer(index) : nullptr;
}

void View::processDudud3ARequests()
{
    if (m_dudud3A && window())
        m_dudud3A->processPendingRequest(*this);
}

void View::disposeDudud3AContext()
{
    if (m_dudud3A && m_dudud3A->hasContext3D())
        m_dudud3A->disposeContext3D(ViewDudud3A::kDisposeFromView);
}

bool View::softwareVideoForced() const
{
    return m_player && m_player->globals() && m_player->globals()->forceSoftwareVideo;
}

IVideoPlane* View::createVideoPlane()
{
    std::lock_guard<TVgc::TMutex> held(m_lock);
    const bool forced = softwareVideoForced();
    IVideoPlane* plane = !forced && m_displayContext ? m_displayContext->createVideoPlane() : nullptr;
    return plane ? plane : new SoftwareVideoPlane(this, forced);
}

int32_t View::stageVideoPlaneLimit()
{
    const bool forced = softwareVideoForced();
    if (m_displayContext && !forced)
        return std::max(0, m_displayContext->videoPlaneLimit());
    return forced || (m_player && m_player->swfVersion() > kLastVersionWithoutSoftwareStageVideo) ? 1 : 0;
}

View::StageVideoAvailability View::stageVideoAvailability()
{
    StageVideoAvailability availability;
    availability.available = stageVideoPlaneLimit() > 0;
    if (!availability.available) {
        availability.reason = m_gpuAllowed ? kStageVideoWModeIncompatible : kStageVideoUserDisabled;
        return availability;
    }
    availability.reason = kStageVideoNoError;
    const bool contextHasPlanes = m_displayContext && m_displayContext->videoPlaneLimit() > 0;
    availability.driver = contextHasPlanes ? "hardware" : "software";
    return availability;
}

const char* View::stageVideoReasonName(int32_t reason)
{
    static const char* const kNames[] = {"noError", "wModeIncompatible", "userDisabled"};
    return reason >= 0 && reason < int32_t(std::size(kNames)) ? kNames[reason] : "";
}

void View::announceStageVideoAvailability()
{
    // Until the context comes the answer is not known; it is told then.
    if (!m_displayContext || !m_stageRoutes || !m_displayList || !m_stageRoutes->hasScriptStage(m_displayList))
        return;
    const StageVideoAvailability availability = stageVideoAvailability();
    m_stageRoutes->dispatchStageVideoAvailability(m_displayList,
                                                  availability.available ? "available" : "unavailable",
                                                  stageVideoReasonName(availability.reason), availability.driver);
}

void View::stagePlacement(SPOINT& origin, SRECT& visible)
{
    origin = SPOINT{};
    visible = placementContentRect();
}

SRECT View::placementContentRect()
{
    SRECT content;
    m_client->getContentPixelSize(content);
    return content;
}

SRECT View::placementStageRect()
{
    if (!m_player)
        return SRECT();
    const CorePlayer::StageRect& stage = m_player->stageRect();
    if (stage.xmax <= stage.xmin || stage.ymax <= stage.ymin)
        return SRECT();
    return SRECT{stage.xmin, stage.xmax, stage.ymin, stage.ymax};
}

bool View::placementDrawsInSoftware()
{
    return !(m_displayList && m_displayList->getGPURenderer());
}

void View::serviceSoundStreams()
{
    ViewSoundMixer* mixer = ViewSoundMixer::installed();
    if (!mixer)
        return;
    mixer->ensureAudioOutput();
    mixer->serviceStreams(m_player);
}

} // namespace coreplayer
