/*
 * Keeps registrations sorted by serial and tells them apart by it, so a broadcast can walk a
 * copied list and check each entry against the live one before its turn.
 */
#include "player/core/player/BroadcastRegistry.h"

#include <algorithm>

#include "player/core/player/ScriptEventReceiver.h"

namespace coreplayer {

void BroadcastRegistry::add(ScriptEventReceiver* receiver)
{
    m_entries.push_back(Entry{receiver, m_nextSerial++});
}

void BroadcastRegistry::remove(ScriptEventReceiver* receiver)
{
    const auto at = std::find_if(m_entries.begin(), m_entries.end(),
                                 [receiver](const Entry& entry) { return entry.receiver == receiver; });
    if (at != m_entries.end())
        m_entries.erase(at);
}

void BroadcastRegistry::removeMovie(const PlayerMovie* movie)
{
    // Walking down by index keeps the erase from shifting entries not yet visited.
    for (size_t i = m_entries.size(); i-- > 0;) {
        if (m_entries[i].receiver->owningMovie() == movie)
            m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

bool BroadcastRegistry::contains(const ScriptEventReceiver* receiver) const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [receiver](const Entry& entry) { return entry.receiver == receiver; });
}

bool BroadcastRegistry::stillRegistered(const Entry& entry) const
{
    // With serials 1, 2 and 4 left, a search for 3 lands on 4 and answers false. A receiver
    // removed and added again has a new serial, so its old entry fails too.
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), entry.serial,
                                     [](const Entry& e, uint64_t serial) { return e.serial < serial; });
    return at != m_entries.end() && at->serial == entry.serial;
}

} // namespace coreplayer
