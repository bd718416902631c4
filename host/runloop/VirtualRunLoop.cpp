/*
 * Runs timers and wake-ups against a clock that it moves itself, from one due time to the next.
 * runOnce() fires at most one timer, while advanceMs() repeats until nothing is due by its target.
 * Both serve a pending wake-up before they look for a timer.
 */
#include "host/runloop/VirtualRunLoop.h"

namespace host {

int32_t VirtualRunLoop::addTimer(uint32_t intervalMs, Callback callback, void* context)
{
    // An interval of 0 would leave dueMs where it was, and advanceMs() would fire the same timer
    // without end.
    const uint64_t interval = intervalMs ? intervalMs : 1;
    const int32_t id = m_nextTimerId++;
    m_timers.push_back(Timer{id, interval, m_clock.nowMs() + interval, callback, context});
    return id;
}

void VirtualRunLoop::removeTimer(int32_t id)
{
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->id == id) {
            m_timers.erase(it);
            return;
        }
    }
}

bool VirtualRunLoop::wake()
{
    return !m_wakePending.exchange(true, std::memory_order_acq_rel);
}

bool VirtualRunLoop::runPendingWake()
{
    if (!m_wakePending.exchange(false, std::memory_order_acq_rel))
        return false;
    runWakeHandler();
    return true;
}

const VirtualRunLoop::Timer* VirtualRunLoop::nextDue(uint64_t limitMs) const
{
    const Timer* first = nullptr;
    for (const Timer& timer : m_timers) {
        // The strict comparison gives a tie to the timer added first.
        if (timer.dueMs <= limitMs && (!first || timer.dueMs < first->dueMs))
            first = &timer;
    }
    return first;
}

void VirtualRunLoop::fire(int32_t id)
{
    for (Timer& timer : m_timers) {
        if (timer.id != id)
            continue;
        // Counted from the old due time, not from the clock, so no firing is lost: a 250 ms timer
        // added at 0 fires at 250, 500, 750 and 1000 during advanceMs(1000).
        timer.dueMs += timer.intervalMs;
        // The handler may add or remove timers: the record is not used after it.
        const Callback callback = timer.callback;
        void* const context = timer.context;
        if (callback)
            callback(context);
        return;
    }
}

bool VirtualRunLoop::runOnce(int32_t timeoutMs)
{
    runPendingWake();
    const uint64_t now = m_clock.nowMs();
    const uint64_t limit = timeoutMs < 0 ? UINT64_MAX : now + static_cast<uint64_t>(timeoutMs);
    if (const Timer* due = nextDue(limit)) {
        // An overdue timer fires at the present time; the clock is not set back to its due time.
        if (due->dueMs > now)
            m_clock.setMs(due->dueMs);
        fire(due->id);
    } else if (timeoutMs > 0) {
        // No timer falls within the wait, so the whole timeout passes at once.
        m_clock.setMs(limit);
    }
    return true;
}

void VirtualRunLoop::advanceMs(uint64_t milliseconds)
{
    const uint64_t target = m_clock.nowMs() + milliseconds;
    for (;;) {
        // Starting over here lets a wake-up asked for by a handler run before the clock moves on.
        if (runPendingWake())
            continue;
        const Timer* due = nextDue(target);
        if (!due)
            break;
        if (due->dueMs > m_clock.nowMs())
            m_clock.setMs(due->dueMs);
        fire(due->id);
    }
    m_clock.setMs(target);
}

} // namespace host
