#include "player/core/legacy/ScriptTrace.h"

#include <string>

#include "player/core/legacy/LegacyPlayerState.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"

namespace coreplayer {

void ScriptTrace::trace(CorePlayer& player, const char* text)
{
    const LogSettings& log = player.globals()->logSettings;
    if (log.errorReporting || log.traceOutputFile)
        player.logLine((std::string(text) + "\n").c_str());
    LegacyPlayerState& state = player.legacy();
    if (TraceTelemetry* telemetry = state.traceTelemetry(); telemetry && telemetry->isConnected())
        telemetry->sendString(".trace", text);
    if (LegacyDebuggerHook* hook = state.debuggerHook())
        hook->trace(text);
}

} // namespace coreplayer
