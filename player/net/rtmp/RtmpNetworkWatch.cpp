/*
 * Fans the player's network change notice out to the watched connections, holding them only weakly
 * so that watching does not keep one alive.
 */
#include "player/net/rtmp/RtmpNetworkWatch.h"

#include <algorithm>

#include "player/core/player/CorePlayer.h"
#include "player/net/rtmp/NetConnectionIO.h"

namespace coreplayer {

RtmpNetworkWatch::RtmpNetworkWatch(CorePlayer& player) : m_player(player)
{
    // Registered before the monitor starts, so that its first notice already finds this observer.
    m_player.addNetworkChangeObserver(this);
    m_player.startNetworkMonitor();
}

RtmpNetworkWatch::~RtmpNetworkWatch()
{
    m_player.removeNetworkChangeObserver(this);
}

void RtmpNetworkWatch::watch(const std::shared_ptr<NetConnectionIO>& io)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_connections.push_back(io);
}

void RtmpNetworkWatch::networkChanged()
{
    // Strong references keep each connection alive through its call, and calling after the lock is
    // released lets onNetworkChange call watch without deadlock.
    std::vector<std::shared_ptr<NetConnectionIO>> alive;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_connections.erase(std::remove_if(m_connections.begin(), m_connections.end(),
                                           [](const std::weak_ptr<NetConnectionIO>& io) { return io.expired(); }),
                            m_connections.end());
        for (const auto& io : m_connections)
            if (auto held = io.lock())
                alive.push_back(std::move(held));
    }
    for (const auto& io : alive)
        io->onNetworkChange();
}

} // namespace coreplayer
