#pragma once

// Brings a player's asynchronous work onto the main thread from any thread:
// the work runs on the main run loop's next turn, without waiting for it,
// with a budget that lets it all through. The player clears its pointer
// before it goes, and the main thread's service then does nothing.

#include <atomic>
#include <cstdint>

#include "host/runloop/RunLoop.h"

namespace coreplayer {
class CorePlayer;
}

namespace vyr {

class ServiceASyncOnMainThread {
public:
    static constexpr int32_t kBudgetMs = 3600000;

    ServiceASyncOnMainThread(coreplayer::CorePlayer* player, host::RunLoop& mainLoop)
        : m_corePlayer(player), m_mainLoop(mainLoop)
    {
    }

    // Any thread.
    void service();
    // On the main thread, for the wake-up that service asked for: the
    // player's work, when service asked since the last run and the player
    // is still there.
    void doService();
    void setPlayer(coreplayer::CorePlayer* player) { m_corePlayer.store(player); }

private:
    std::atomic<coreplayer::CorePlayer*> m_corePlayer;
    host::RunLoop& m_mainLoop;
    std::atomic<bool> m_requested{false};
};

} // namespace vyr
