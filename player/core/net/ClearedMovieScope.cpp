/*
 * Saves the current context, sets it to null and puts it back on destruction, so nested scopes
 * must end in reverse order.
 */
#include "player/core/net/ClearedMovieScope.h"

#include "player/core/player/CorePlayer.h"

namespace coreplayer {

ClearedMovieScope::ClearedMovieScope(CorePlayer& player) : m_player(player), m_savedCurrent(player.security().currentContext)
{
    player.security().currentContext = nullptr;
}

ClearedMovieScope::~ClearedMovieScope()
{
    m_player.security().currentContext = m_savedCurrent;
}

} // namespace coreplayer
