/*
 * Registers the record of a load's requester as a collector root and keeps its three values.
 */
#include "player/net/loader/UrlStreamSecurity.h"

#include "player/core/player/CorePlayer.h"

namespace coreplayer {

UrlStreamSecurity::UrlStreamSecurity(CorePlayer* player, SecurityContext* context, int32_t purpose)
    : GCRoot(player->gc()), m_player(player), m_context(context), m_purpose(purpose)
{
}

} // namespace coreplayer
