/*
 * Raises the player's userEventActive for the scope's lifetime, then puts back the saved value;
 * the player must outlive the scope.
 */
#include "player/core/player/UserEventScope.h"

#include "player/core/player/CorePlayer.h"

namespace coreplayer {

UserEventScope::UserEventScope(CorePlayer* player) : m_player(player)
{
    if (!m_player)
        return;
    m_saved = m_player->userActions().userEventActive;
    m_player->userActions().userEventActive = true;
}

UserEventScope::~UserEventScope()
{
    if (m_player)
        m_player->userActions().userEventActive = m_saved;
}

} // namespace coreplayer
