#include "player/core/player/CorePlayer.h"
#include "player/core/player/DebuggerSettings.h"
#include "player/core/player/PlatformGlobals.h"

namespace coreplayer {

// The debugger connection settings, kept with the platform globals
// until the settings manager stores them.
void CorePlayer::readDebuggerSettings(DebuggerSettings& out) const { out = m_globals->debuggerSettings; }

void CorePlayer::writeDebuggerSettings(const DebuggerSettings& settings) { m_globals->debuggerSettings = settings; }

} // namespace coreplayer
