#include "player/core/net/ClearedMovieScope.h"

#include "player/core/player/CorePlayer.h"

namespace coreplayer {

ClearedMovieScope::ClearedMovieScope(CorePlayer& player) : m_player(player), m_savedCurrent(player.currentSecurityContext())
{
    player.setCurrentSecurityContext(nullptr);
}

ClearedMovieScope::~ClearedMovieScope()
{
    m_player.setCurrentSecurityContext(m_savedCurrent);
}

} // namespace coreplayer
