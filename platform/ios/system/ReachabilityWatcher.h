#pragma once

// The player's watch of the network's reachability: the system's notices
// for the all-zero address, scheduled on the main run loop, each told to
// the player's network-change handler.

#include <memory>

#include "player/core/player/NetworkDetector.h"

namespace coreplayer {
class CorePlayer;
}

namespace host {
class NetworkReachability;
}

namespace vyr {

class ReachabilityWatcher final : public coreplayer::NetworkDetector {
public:
    // The player outlives the watcher, which it owns.
    explicit ReachabilityWatcher(coreplayer::CorePlayer& player);
    ~ReachabilityWatcher() override;
    ReachabilityWatcher(const ReachabilityWatcher&) = delete;
    ReachabilityWatcher& operator=(const ReachabilityWatcher&) = delete;

    // False when the system gave no notices or refused to schedule them.
    bool start() override;

private:
    static void onChange(void* self);

    coreplayer::CorePlayer& m_player;
    std::unique_ptr<host::NetworkReachability> m_reachability;
};

} // namespace vyr
