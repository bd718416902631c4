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
// call): an attached debugger that is connected or asked for a stop may
// hold the player here, unless the gate's own thread or the debugger's own
// call is running, the older engine builds its globals, or a worker's
// connected session asked for the stop. The debugger's reply when it held
// the player, else 0. Without a debugger it is one test.
int32_t CorePlayer::debuggerSafePoint(int32_t resume)
{
    DebuggerGate* gate = m_seams.debuggerGate;
    if (!gate)
        return 0;
    gate->poll();
    const bool connected = gate->sessionConnected();
    const bool stop = m_seams.debuggerStopRequested;
    if (!(connected || stop) || (connected && stop && isWorkerPlayer()) || !gate->active()
        || m_movieContext.buildingLegacyGlobals || gate->onGateThread() || gate->insideOwnCall())
        return 0;
    if (gate->gateMode())
        return 0;
    const int32_t reply = gate->safePoint(resume);
    letGoAfterDebugger(*gate, reply);
    return reply;
}

// The calls other threads made while the debugger held the player run now,
// unless the session ended meanwhile.
void CorePlayer::letGoAfterDebugger(DebuggerGate& gate, int32_t reply)
{
    runDeferredActions(reply == DebuggerGate::kContinue && gate.sessionConnected());
}

void CorePlayer::clearDebuggerStop(bool release)
{
    m_seams.debuggerStopRequested = false;
    if (m_seams.debuggerGate && m_seams.debuggerGate->gateMode())
        m_seams.debuggerGate->hold(!release);
}

int32_t CorePlayer::enterDebuggerBreak()
{
    DebuggerGate* gate = m_seams.debuggerGate;
    if (!gate || !gate->active())
        return 0;
    renderDisplayLists();
    const int32_t reply = gate->waitForRelease();
    letGoAfterDebugger(*gate, reply);
    return reply;
}

} // namespace coreplayer
