#pragma once

// The streaming connections' ear on the player's network monitor: made
// for a player, it starts the monitor and passes each change to every
// connection it watches that is still there.

#include <memory>
#include <mutex>
#include <vector>

#include "player/core/player/NetworkDetector.h"

namespace coreplayer {

class CorePlayer;
class NetConnectionIO;

class RtmpNetworkWatch final : public NetworkChangeListener {
public:
    explicit RtmpNetworkWatch(CorePlayer& player);
    ~RtmpNetworkWatch() override;
    RtmpNetworkWatch(const RtmpNetworkWatch&) = delete;
    RtmpNetworkWatch& operator=(const RtmpNetworkWatch&) = delete;

    void watch(const std::shared_ptr<NetConnectionIO>& io);
    void networkChanged() override;

private:
    CorePlayer& m_player;
    std::mutex m_lock;
    std::vector<std::weak_ptr<NetConnectionIO>> m_connections;
};

} // namespace coreplayer
