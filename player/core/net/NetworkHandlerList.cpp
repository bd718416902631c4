/*
 * Polls registered handlers one at a time, dropping the lock around each poll so that a handler
 * can change the list meanwhile. The entry being polled and its thread are recorded under the
 * lock, and removal reads that record to decide whether it must wait. The two notifications run
 * with the lock held instead.
 */
#include "player/core/net/NetworkHandlerList.h"

#include <sched.h>

#include <algorithm>

#include "player/core/util/ScopedLock.h"

namespace coreplayer {

void NetworkHandlerList::enter()
{
    TVgc::enterCriticalSection(m_lock);
}

void NetworkHandlerList::leave()
{
    TVgc::leaveCriticalSection(m_lock);
    m_lock.unlock();
}

void NetworkHandlerList::add(NetworkHandler* handler)
{
    ScopedLock hold(m_lock);
    m_handlers.push_back(handler);
}

bool NetworkHandlerList::polledElsewhere(const NetworkHandler* handler) const
{
    // A handler that removes itself from inside its own poll is on the polling thread; waiting
    // there would never end, so this answers false.
    return m_polling == handler && !pthread_equal(m_pollingThread, pthread_self());
}

void NetworkHandlerList::remove(NetworkHandler* handler)
{
    enter();
    while (polledElsewhere(handler)) {
        // The lock has to be let go here, since pollAll needs it to clear m_polling once the poll
        // returns.
        leave();
        sched_yield();
        enter();
    }
    m_handlers.erase(std::remove(m_handlers.begin(), m_handlers.end(), handler), m_handlers.end());
    leave();
}

bool NetworkHandlerList::pollAll()
{
    bool worked = false;
    enter();
    // A handler may remove itself or others while it polls, so the list's
    // length is read again after each poll.
    for (size_t i = 0; i < m_handlers.size(); ++i) {
        NetworkHandler* handler = m_handlers[i];
        m_polling = handler;
        m_pollingThread = pthread_self();
        leave();
        const bool handlerWorked = handler->poll();
        enter();
        m_polling = nullptr;
        worked = handlerWorked || worked;
    }
    leave();
    return worked;
}

void NetworkHandlerList::notifyFirst()
{
    ScopedLock hold(m_lock);
    for (NetworkHandler* handler : m_handlers)
        handler->notifyFirst();
}

void NetworkHandlerList::notifySecond()
{
    ScopedLock hold(m_lock);
    for (NetworkHandler* handler : m_handlers)
        handler->notifySecond();
}

} // namespace coreplayer
