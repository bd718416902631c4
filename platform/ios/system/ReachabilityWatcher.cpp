/*
 * Turns reachability notices into onNetworkChanged calls on the player. The schedule carries a raw
 * pointer to the watcher, which therefore has to unschedule before it goes.
 */
#include "platform/ios/system/ReachabilityWatcher.h"

#include "host/reachability/NetworkReachability.h"
#include "host/runloop/RunLoop.h"
#include "player/core/player/CorePlayer.h"

namespace vyr {

ReachabilityWatcher::ReachabilityWatcher(coreplayer::CorePlayer& player) : m_player(player) {}

ReachabilityWatcher::~ReachabilityWatcher()
{
    if (m_reachability)
        m_reachability->unschedule();
}

bool ReachabilityWatcher::start()
{
    m_reachability = host::NetworkReachability::create();
    // A reachability object that could not be made gives false here, and the destructor then has
    // nothing to unschedule.
    return m_reachability && m_reachability->schedule(host::RunLoop::main(), &ReachabilityWatcher::onChange, this);
}

void ReachabilityWatcher::onChange(void* self)
{
    static_cast<ReachabilityWatcher*>(self)->m_player.onNetworkChanged();
}

} // namespace vyr
