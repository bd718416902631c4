#include "player/swf/TagDispatchHost.h"

#include <atomic>

#include "player/core/player/CorePlayer.h"

namespace coreplayer {

namespace {
std::atomic<bool> uncompiledCodeAlertShown{false};
} // namespace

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
