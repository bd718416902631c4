/*
 * Keeps observers in one list and calls those of a posted name directly, before post returns. The
 * current center is the installed one, else a static of the process, and the installed pointer is
 * not owned.
 */
#include "host/foundation/NotificationCenter.h"

#include <algorithm>

namespace host {

namespace {

NotificationCenter* g_installed = nullptr;

} // namespace

int32_t NotificationCenter::addObserver(const char* name, Callback callback, void* context)
{
    const int32_t id = m_nextId++;
    m_observers.push_back({id, name, callback, context});
    return id;
}

void NotificationCenter::removeObserver(int32_t id)
{
    std::erase_if(m_observers, [id](const Observer& observer) { return observer.id == id; });
}

// Walks a copy, so an observer added during the call is first told by the next post.
void NotificationCenter::post(const char* name, const void* object)
{
    // An observer may remove itself or others while it is told.
    const std::vector<Observer> observers = m_observers;
    for (const Observer& observer : observers) {
        // The copy may hold removed observers; ids are handed out in sequence, so the id shows
        // whether this one remains.
        const bool stillObserving = std::any_of(m_observers.begin(), m_observers.end(),
                                                [&](const Observer& o) { return o.id == observer.id; });
        if (stillObserving && observer.name == name)
            observer.callback(observer.context, object);
    }
}

NotificationCenter& NotificationCenter::current()
{
    static NotificationCenter own;
    return g_installed ? *g_installed : own;
}

void NotificationCenter::install(NotificationCenter* center) { g_installed = center; }

} // namespace host
