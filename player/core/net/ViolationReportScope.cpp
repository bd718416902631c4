#include "player/core/net/ViolationReportScope.h"

#include "player/core/player/CorePlayer.h"

namespace coreplayer {

ViolationReportScope::ViolationReportScope(CorePlayer& player, bool reporting) : m_player(player), m_saved(player.userActionFlag())
{
    player.setUserActionFlag(reporting);
}

ViolationReportScope::~ViolationReportScope()
{
    m_player.setUserActionFlag(m_saved);
}

} // namespace coreplayer
