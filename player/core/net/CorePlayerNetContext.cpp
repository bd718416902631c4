#include "player/core/net/NetContext.h"
#include "player/core/player/CorePlayer.h"

namespace coreplayer {

// The network library's side of the player, made on first use; it goes
// with the player's teardown.
NetContext& CorePlayer::netContext()
{
    if (!m_netContext)
        m_netContext = std::make_unique<NetContext>(*this, m_networkHandlers);
    return *m_netContext;
}

} // namespace coreplayer
