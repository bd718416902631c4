/*
 * Keeps a set of listeners in the order they were added and passes both GPU notices to them
 * through tell.
 */
#include "player/core/player/GpuListeners.h"

#include <algorithm>

namespace coreplayer {

void GpuListeners::add(GpuListener* listener)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void GpuListeners::remove(GpuListener* listener)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    std::erase(m_listeners, listener);
}

template <typename Notice>
void GpuListeners::tell(Notice notice)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // A callback may add or remove listeners on this thread, as the mutex is recursive, and that
    // would invalidate iterators into m_listeners.
    const std::vector<GpuListener*> listeners = m_listeners;
    for (GpuListener* listener : listeners) {
        // A listener removed earlier in this round is skipped without being dereferenced; one
        // added meanwhile waits for the next notice.
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
            notice(*listener);
    }
}

void GpuListeners::notifyGoingAway()
{
    tell([](GpuListener& listener) { listener.gpuResourcesGoingAway(); });
}

void GpuListeners::notifyRestored()
{
    tell([](GpuListener& listener) { listener.gpuResourcesRestored(); });
}

} // namespace coreplayer
