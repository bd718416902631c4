#include "player/core/vm/ScriptTimeoutClock.h"

#include "player/core/util/ScopedLock.h"

namespace coreplayer {

void ScriptTimeoutClock::arm(int32_t now, int32_t limitMs)
{
    ScopedLock hold(m_lock);
    m_deadline = int32_t(uint32_t(now) + uint32_t(limitMs));
    m_armed = true;
    m_paused = false;
}

void ScriptTimeoutClock::disarm()
{
    ScopedLock hold(m_lock);
    m_armed = false;
}

bool ScriptTimeoutClock::hasExpired(int32_t now)
{
    ScopedLock hold(m_lock);
    return m_armed && !m_paused && isAfter(now, m_deadline);
}

void ScriptTimeoutClock::pause(int32_t now)
{
    ScopedLock hold(m_lock);
    if (m_paused)
        return;
    m_pauseStart = now;
    m_paused = true;
}

void ScriptTimeoutClock::resume(int32_t now)
{
    ScopedLock hold(m_lock);
    if (!m_paused)
        return;
    if (m_armed && isAfter(now, m_pauseStart))
        m_deadline = int32_t(uint32_t(m_deadline) + (uint32_t(now) - uint32_t(m_pauseStart)));
    m_paused = false;
}

bool ScriptTimeoutClock::isArmed()
{
    ScopedLock hold(m_lock);
    return m_armed;
}

bool ScriptTimeoutClock::isPaused()
{
    ScopedLock hold(m_lock);
    return m_paused;
}

int32_t ScriptTimeoutClock::deadline()
{
    ScopedLock hold(m_lock);
    return m_deadline;
}

ScriptTimeoutClock::State ScriptTimeoutClock::state()
{
    ScopedLock hold(m_lock);
    return {m_deadline, m_pauseStart, m_armed, m_paused};
}

void ScriptTimeoutClock::restore(const State& state)
{
    ScopedLock hold(m_lock);
    m_deadline = state.deadline;
    m_pauseStart = state.pauseStart;
    m_armed = state.armed;
    m_paused = state.paused;
}

} // namespace coreplayer
