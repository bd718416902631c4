#include "platform/ios/player/CTComponentFactory.h"

#include "platform/ios/player/CTDragManager.h"
#include "platform/ios/player/CTMouseCursorManager.h"
#include "platform/ios/player/CTWindow.h"
#include "player/core/player/CorePlayer.h"

namespace vyr {

coreplayer::DragManager* CTComponentFactory::createDragManager(coreplayer::CorePlayer&)
{
    return new CTDragManager();
}

coreplayer::MouseCursorManager* CTComponentFactory::createMouseCursorManager(coreplayer::CorePlayer& player)
{
    return new CTMouseCursorManager(player);
}

coreplayer::Window* CTComponentFactory::createNativeWindow(coreplayer::CorePlayer& player, coreplayer::View* view,
                                                           WindowClosedCallback onClose)
{
    if (!m_windowHost)
        return nullptr;
    return new (player.gc()) CTWindow(*m_windowHost, view, onClose);
}

} // namespace vyr
