/*
 * Keeps a mutex-guarded list of raw notifier pointers that are compared but not dereferenced.
 * Callers must pair add with remove, since duplicates are kept and one remove takes one entry.
 */
#include "player/core/player/RemoteNotifierRegistry.h"

#include <algorithm>

namespace coreplayer {

RemoteNotifierRegistry& RemoteNotifierRegistry::process()
{
    // Never destroyed: collectors that outlive static destruction reach it.
    static RemoteNotifierRegistry* const registry = new RemoteNotifierRegistry;
    return *registry;
}

void RemoteNotifierRegistry::add(const void* notifier)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Grows by half, from room for 128, as the platform's own list does.
    if (m_notifiers.size() == m_notifiers.capacity()) {
        const size_t room = m_notifiers.capacity();
        // The room goes 128, 192, 288; reserving before push_back keeps the vector's own growth
        // rule out of it.
        m_notifiers.reserve(room == 0 ? kFirstCapacity : room + room / 2);
    }
    m_notifiers.push_back(notifier);
}

void RemoteNotifierRegistry::remove(const void* notifier)
{
    std::lock_guard<std::mutex> hold(m_lock);
    const auto found = std::find(m_notifiers.begin(), m_notifiers.end(), notifier);
    // A notifier that is not listed leaves the list as it is.
    if (found != m_notifiers.end())
        m_notifiers.erase(found);
}

uint32_t RemoteNotifierRegistry::count() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return uint32_t(m_notifiers.size());
}

uint32_t RemoteNotifierRegistry::entriesOf(const void* notifier) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return uint32_t(std::count(m_notifiers.begin(), m_notifiers.end(), notifier));
}

} // namespace coreplayer
