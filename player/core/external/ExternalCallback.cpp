/*
 * Builds the record as a root of the player's collector, keeping the player and context pointers
 * as given.
 */
#include "player/core/external/ExternalCallback.h"

#include <utility>

#include "player/core/player/CorePlayer.h"

namespace coreplayer {

ExternalCallback::ExternalCallback(CorePlayer* player, std::string name, SecurityContext* context)
    : GCRoot(player->gc()), m_player(player), m_name(std::move(name)), m_context(context)
{
}

} // namespace coreplayer
