/*
 * Swaps the player's userActionFlag2 for the given value and restores the earlier one on
 * destruction, so nested scopes unwind correctly.
 */
#include "player/core/net/LocalDialogScope.h"

#include "player/core/player/CorePlayer.h"

namespace coreplayer {

LocalDialogScope::LocalDialogScope(CorePlayer& player, bool offering) : m_player(player), m_saved(player.userActions().userActionFlag2)
{
    player.userActions().userActionFlag2 = offering;
}

LocalDialogScope::~LocalDialogScope()
{
    m_player.userActions().userActionFlag2 = m_saved;
}

} // namespace coreplayer
