#include "player/core/player/PlatformGlobals.h"

#include "player/core/player/CorePlayer.h"
#include "player/core/util/CharsetRegistry.h"
#include "player/core/util/ScopedLock.h"

namespace coreplayer {

namespace {

PlatformGlobals::Factory g_factory = nullptr;

enum IdleTimerState : int32_t {
    kIdleAllowed = 0,
    kKeepAwake = 1,
    kIdleBlocked = 2,
};

} // namespace

void PlatformGlobals::installFactory(Factory factory)
{
    g_factory = factory;
}

PlatformGlobals* PlatformGlobals::create()
{
    return g_factory ? g_factory() : nullptr;
}

PlatformGlobals::PlatformGlobals() = default;

PlatformGlobals::~PlatformGlobals()
{
    m_asyncTasks.cancelAll();
    delete m_charsets;
}

void PlatformGlobals::addPlayer(CorePlayer*)
{
    ++m_playerCount;
}

void PlatformGlobals::removePlayer(CorePlayer*)
{
    --m_playerCount;
}

void PlatformGlobals::registerPlayer(CorePlayer* player)
{
    ScopedLock hold(m_lock);
    const int32_t freeSlot = m_players.indexOf(nullptr);
    if (freeSlot >= 0)
        m_players.set(freeSlot, player);
    else
        m_players.add(player);
}

void PlatformGlobals::unregisterPlayer(CorePlayer* player)
{
    ScopedLock hold(m_lock);
    const int32_t index = m_players.indexOf(player);
    if (index >= 0)
        m_players.set(index, nullptr);
}

bool PlatformGlobals::isRegistered(const CorePlayer* player) const
{
    return player && m_players.indexOf(player) >= 0;
}

int32_t PlatformGlobals::idleTimerState()
{
    ScopedLock hold(m_lock);
    int32_t state = kIdleAllowed;
    for (int32_t i = 0; i < m_players.count(); ++i) {
        const auto* player = static_cast<const CorePlayer*>(m_players.get(i));
        if (!player || player->paused())
            continue;
        if (player->keepAwakeCount() > 0)
            return kKeepAwake;
        if (player->idleBlockCount() > 0)
            state = kIdleBlocked;
    }
    return state;
}

CharsetRegistry& PlatformGlobals::charsetRegistry()
{
    ScopedLock hold(m_lock);
    if (!m_charsets)
        m_charsets = CharsetRegistry::create();
    return *m_charsets;
}

} // namespace coreplayer
