#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerVmCore.h"

namespace coreplayer {

void CorePlayer::setDebuggerHalted(bool halted)
{
    m_debuggerHalted = halted;
    if (!m_vmCore)
        return;
    if (halted && !m_haltPausedScriptTimer) {
        m_vmCore->pauseScriptTimer();
        m_haltPausedScriptTimer = true;
    } else if (!halted && m_haltPausedScriptTimer) {
        m_vmCore->resumeScriptTimer();
        m_haltPausedScriptTimer = false;
    }
}

} // namespace coreplayer
