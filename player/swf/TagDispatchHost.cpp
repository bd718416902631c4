#include "player/swf/TagDispatchHost.h"

#include <atomic>

#include "player/core/player/CorePlayer.h"
#include "player/swf/ActionList.h"

namespace coreplayer {

namespace {
std::atomic<bool> uncompiledCodeAlertShown{false};
} // namespace

TagDispatchHost::TagDispatchHost(CorePlayer* player) : m_player(player), m_listsRoot(player->gc(), &m_lists, sizeof m_lists)
{
    m_lists.init = ActionList::create(player->gc());
    m_lists.load = ActionList::create(player->gc());
    m_lists.frame = ActionList::create(player->gc());
    m_lists.early = ActionList::create(player->gc());
}

TagDispatchHost::~TagDispatchHost() = default;

void TagDispatchHost::showUncompiledCodeAlertOnce()
{
    if (!uncompiledCodeAlertShown.exchange(true))
        showAlert(kUncompiledCodeTitle, kUncompiledCodeMessage);
}

void TagDispatchHost::showAlert(const char* title, const char* message)
{
    m_player->showAlert(title, message);
}

} // namespace coreplayer
