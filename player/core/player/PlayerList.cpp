/*
 * Keeps the players in numbered slots that hold still while a walk is running. Removal empties a
 * slot instead of shifting its neighbours, and the end of the last walk closes the gaps. The list
 * stores bare pointers and deletes no player.
 */
#include "player/core/player/PlayerList.h"

#include <algorithm>

namespace coreplayer {

namespace {

// Made when the program loads, before any thread can make a player.
TVgc::TMutex g_playerListLock;

} // namespace

TVgc::TMutex& PlayerList::lock()
{
    return g_playerListLock;
}

void PlayerList::add(CorePlayer* player)
{
    ScopedLock hold(lock());
    size_t index = m_used;
    // With slots A, null, C, a new player takes slot 1 when no walk runs, but slot 3 during one.
    if (m_holes && m_walks == 0) {
        // m_firstHole is only a lower bound and may name a slot filled since; m_holes guarantees a
        // null before m_used.
        while (m_slots[m_firstHole])
            ++m_firstHole;
        index = m_firstHole;
    }
    if (index == m_slots.size())
        m_slots.resize(m_slots.size() + kGrowth, nullptr);
    m_slots[index] = player;
    if (index == m_used)
        ++m_used;
    m_holes = std::find(m_slots.begin(), m_slots.begin() + m_used, nullptr) != m_slots.begin() + m_used;
    ++m_live;
}

void PlayerList::remove(const CorePlayer* player)
{
    ScopedLock hold(lock());
    const auto end = m_slots.begin() + m_used;
    const auto found = std::find(m_slots.begin(), end, player);
    if (!player || found == end)
        return;
    *found = nullptr;
    --m_live;
    const auto index = static_cast<size_t>(found - m_slots.begin());
    // Removing the last used slot just shortens the range; an earlier one leaves a hole.
    if (index + 1 == m_used) {
        m_used = index;
    } else {
        m_holes = true;
        m_firstHole = std::min(m_firstHole, index);
    }
}

bool PlayerList::contains(const CorePlayer* player)
{
    bool found = false;
    forEach([&](CorePlayer* each) {
        found = each == player;
        return !found;
    });
    return player && found;
}

int32_t PlayerList::count()
{
    ScopedLock hold(lock());
    return m_live;
}

int32_t PlayerList::capacity()
{
    ScopedLock hold(lock());
    return static_cast<int32_t>(m_slots.size());
}

CorePlayer* PlayerList::slot(int32_t index)
{
    ScopedLock hold(lock());
    return index >= 0 && static_cast<size_t>(index) < m_used ? m_slots[index] : nullptr;
}

void PlayerList::endWalk()
{
    // Nested walks wait for the outermost, since compacting moves players to lower indices.
    if (--m_walks == 0 && m_holes)
        compact();
}

void PlayerList::compact()
{
    const auto end = std::remove(m_slots.begin(), m_slots.begin() + m_used, nullptr);
    // A, null, C becomes A, C, null: order is kept, and the stale tail is nulled while the
    // capacity stays.
    std::fill(end, m_slots.end(), nullptr);
    m_used = static_cast<size_t>(end - m_slots.begin());
    m_holes = false;
    m_firstHole = m_used;
}

} // namespace coreplayer
