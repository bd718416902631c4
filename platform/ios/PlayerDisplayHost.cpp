#include "platform/ios/PlayerDisplayHost.h"

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTelemetry.h"
#include "player/view/View.h"

namespace vyr {

coreplayer::DisplayList* PlayerDisplayHost::list() const
{
    return m_view.displayList();
}

int32_t PlayerDisplayHost::stageQuality()
{
    return m_player.quality();
}

bool PlayerDisplayHost::depthAndStencil()
{
    return m_player.depthAndStencilSetting();
}

bool PlayerDisplayHost::gpuFailed()
{
    return m_player.gpuFailed();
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
    return m_player.tearingDown();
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
