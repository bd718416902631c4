#include "player/core/net/ActiveMovieScope.h"

#include "player/core/player/CorePlayer.h"
#include "player/net/security/SecurityContext.h"

namespace coreplayer {

ActiveMovieScope::ActiveMovieScope(CorePlayer& player, SecurityContext* context)
    : m_player(player), m_savedCurrent(player.currentSecurityContext()), m_savedActive(player.activeSecurityContext())
{
    if (!context || context == m_savedCurrent || (context->urlOnly() && m_savedCurrent))
        return;
    player.setCurrentSecurityContext(context);
    player.setActiveSecurityContext(context);
}

ActiveMovieScope::~ActiveMovieScope()
{
    m_player.setCurrentSecurityContext(m_savedCurrent);
    m_player.setActiveSecurityContext(m_savedActive);
}

} // namespace coreplayer
