/*
 * Overwrites the player's userActionFlag after saving it and restores it on destruction, so nested
 * scopes must end in reverse order.
 */
#include "player/core/net/ViolationReportScope.h"

#include "player/core/player/CorePlayer.h"

namespace coreplayer {

ViolationReportScope::ViolationReportScope(CorePlayer& player, bool reporting) : m_player(player), m_saved(player.userActions().userActionFlag)
{
    player.userActions().userActionFlag = reporting;
}

ViolationReportScope::~ViolationReportScope()
{
    m_player.userActions().userActionFlag = m_saved;
}

} // namespace coreplayer
