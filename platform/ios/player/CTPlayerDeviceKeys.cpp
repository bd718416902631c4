/*
 * Sends the press or release of the back key to the stage's display list inside the player's entry
 * guard; without a view or display list it is dropped.
 */
#include "api/events/InputEventRaising.h"
#include "platform/ios/player/CTPlayer.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "player/view/View.h"

namespace vyr {

namespace {

// Keyboard.BACK.
constexpr uint32_t kBackKeyCode = 16777238;

} // namespace

void CTPlayer::postBackKey(bool down)
{
    auto body = [&] {
        if (coreplayer::DisplayList* list = m_view ? m_view->displayList() : nullptr)
            coreplayer::api::InputEventRaising::dispatchDeviceKey(*list, down, kBackKeyCode);
    };
    coreplayer::PlayerEntryGuard::run(*this, body);
}

} // namespace vyr
