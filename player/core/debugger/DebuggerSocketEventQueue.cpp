/*
 * A first-in, first-out queue under one mutex: posting wakes waiters, and popping never blocks for
 * an event.
 */
#include "player/core/debugger/DebuggerSocketEventQueue.h"

#include <chrono>

namespace coreplayer {

void DebuggerSocketEventQueue::post(DebuggerSocketEvent event)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_events.push_back(std::move(event));
    }
    // Notified after the lock is released, so a woken waiter does not run straight into it.
    m_posted.notify_all();
}

std::optional<DebuggerSocketEvent> DebuggerSocketEventQueue::pop()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_events.empty())
        return std::nullopt;
    DebuggerSocketEvent event = std::move(m_events.front());
    m_events.pop_front();
    return event;
}

bool DebuggerSocketEventQueue::waitForEvent(uint32_t milliseconds)
{
    std::unique_lock<std::mutex> hold(m_lock);
    // The condition is tested before sleeping and after each wake, so an event posted earlier
    // returns at once and a spurious wake does not count. The event stays queued for pop().
    return m_posted.wait_for(hold, std::chrono::milliseconds(milliseconds), [this] { return !m_events.empty(); });
}

bool DebuggerSocketEventQueue::empty() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_events.empty();
}

} // namespace coreplayer
