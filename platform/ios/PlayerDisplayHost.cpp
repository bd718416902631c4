#include "platform/ios/PlayerDisplayHost.h"

#include <algorithm>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTelemetry.h"
#include "player/view/View.h"

namespace vyr {

namespace {

// The stage's finest quality, 16 x 16 samples.
constexpr int32_t kHighestQualityShift = 4;

} // namespace

coreplayer::DisplayList* PlayerDisplayHost::list() const
{
    return m_view.displayList();
}

coreplayer::VideoPlaneOwner* PlayerDisplayHost::videoPlaneOwner()
{
    return &m_view;
}

// The renderer asks for its level by the factor the stage draws at: a
// context begun at the quality's own number would change level, and lose
// its drawable, inside the first frame.
int32_t PlayerDisplayHost::stageQuality()
{
    return 1 << std::clamp(m_player.renderQuality().quality, 0, kHighestQualityShift);
}

bool PlayerDisplayHost::depthAndStencilAgrees(bool requested)
{
    return m_player.depthAndStencil(requested);
}

bool PlayerDisplayHost::depthAndStencil()
{
    return m_player.displaySettings().depthAndStencil;
}

bool PlayerDisplayHost::gpuFailed()
{
    return m_player.gpu().failed;
}

void PlayerDisplayHost::reportGpuFailure()
{
    m_player.reportGpuFailure();
}

void PlayerDisplayHost::notifyGpuRestored()
{
    m_player.notifyGpuRestored();
}

bool PlayerDisplayHost::stageBackground(uint32_t* colour)
{
    const coreplayer::DisplayList* shown = list();
    if (!shown || shown->backgroundColor() < 0)
        return false;
    *colour = uint32_t(shown->backgroundColor()) & 0xffffff;
    return true;
}

bool PlayerDisplayHost::playerTearingDown()
{
    return m_player.life().tearingDown;
}

TVgc::TelemetryTarget* PlayerDisplayHost::playerTelemetry()
{
    return m_player.telemetry();
}

bool PlayerDisplayHost::telemetryActive()
{
    const coreplayer::RenderTelemetry* telemetry = list() ? list()->telemetry() : nullptr;
    return telemetry && telemetry->isActive();
}

void PlayerDisplayHost::reportStringMetric(const char* name, const char* value)
{
    if (coreplayer::RenderTelemetry* telemetry = list() ? list()->telemetry() : nullptr)
        telemetry->reportValue(name, value);
}

} // namespace vyr
