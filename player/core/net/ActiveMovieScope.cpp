#include "player/core/net/ActiveMovieScope.h"

#include "player/core/player/CorePlayer.h"
#include "player/net/security/SecurityContext.h"

namespace coreplayer {

ActiveMovieScope::ActiveMovieScope(CorePlayer& player, SecurityContext* context) : m_player(player)
{
    enter(context);
}

void ActiveMovieScope::enter(SecurityContext* context)
{
    SecurityContext* current = m_player.currentSecurityContext();
    if (!context || context == current || (context->urlOnly() && current))
        return;
    SecurityContext* acting = context;
    if (context->hidden() && current && current->effectiveRecord() == context->effectiveRecord()) {
        if (current->swfVersion() > 6)
            return;
        acting = current;
    }
    m_savedCurrent = current;
    m_savedActing = m_player.activeSecurityContext();
    m_player.setCurrentSecurityContext(context);
    m_player.setActiveSecurityContext(acting);
    m_entered = true;
}

void ActiveMovieScope::leave()
{
    if (!m_entered)
        return;
    m_player.setCurrentSecurityContext(m_savedCurrent);
    m_player.setActiveSecurityContext(m_savedActing);
    m_savedCurrent = nullptr;
    m_savedActing = nullptr;
    m_entered = false;
}

} // namespace coreplayer
