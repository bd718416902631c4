#include <cmath>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/DebuggerGate.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/vm/PlayerVmCore.h"

namespace coreplayer {

namespace {

constexpr int32_t kModalFallbackIntervalMs = 100;

} // namespace

// The script time limit: see ScriptTimeoutLimit; the platform globals'
// override wins.
int32_t CorePlayer::effectiveScriptTimeoutMs()
{
    return m_scriptTimeoutLimit.effectiveMs(m_globals->scriptTimeoutOverrideMs);
}

void CorePlayer::setScriptTimeoutMs(int32_t milliseconds)
{
    m_scriptTimeoutLimit.setMs(milliseconds, m_globals->scriptTimeoutOverrideMs);
}

void CorePlayer::setScriptTimeoutUnclamped(int32_t milliseconds)
{
    m_scriptTimeoutLimit.setUnclamped(milliseconds, m_globals->scriptTimeoutOverrideMs);
}

// While a modal section is open the tick does no frame work and stream
// data waits; so while the tick block count is positive. The outermost
// section stops the script time limit's clock while it lasts.
void CorePlayer::beginModal()
{
    if (m_display.modalDepth++ == 0 && m_vmCore)
        m_vmCore->pauseScriptTimer();
}

void CorePlayer::endModal()
{
    if (--m_display.modalDepth != 0 || !m_vmCore)
        return;
    // The section may have outlasted the frame timer's platform timer.
    if (m_timerFlag) {
        const auto interval = static_cast<int32_t>(std::lround(m_frameTimer.movieFrameInterval));
        restartFrameTimer(interval > 0 ? interval : kModalFallbackIntervalMs);
    }
    m_vmCore->resumeScriptTimer();
}

// While the debugger holds the player, the script time limit stands still.
void CorePlayer::setDebuggerHalted(bool halted)
{
    m_seams.debuggerHalted = halted;
    if (!m_vmCore)
        return;
    if (halted && !m_seams.haltPausedScriptTimer) {
        m_vmCore->pauseScriptTimer();
        m_seams.haltPausedScriptTimer = true;
    } else if (!halted && m_seams.haltPausedScriptTimer) {
        m_vmCore->resumeScriptTimer();
        m_seams.haltPausedScriptTimer = false;
    }
}

// After a call that may have run script (resume 1 after an older-engine
// call): an attached debugger may hold the player here. Its reply when
// it held the player, else 0.
int32_t CorePlayer::debuggerSafePoint(int32_t resume)
{
    return m_seams.debuggerGate ? m_seams.debuggerGate->safePoint(resume) : 0;
}

} // namespace coreplayer
