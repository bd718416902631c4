/*
 * Builds the player's capabilities on first request and keeps them.
 */
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"

namespace coreplayer {

const PlayerCapabilities& CorePlayer::capabilities()
{
    if (!m_capabilities) {
        m_capabilities = PlayerCapabilities::playerValues(*globals());
        // The version counts only at this fill; a later change leaves kept values alone.
        addPlatformCapabilities(*m_capabilities, swfVersion());
    }
    return *m_capabilities;
}

} // namespace coreplayer
