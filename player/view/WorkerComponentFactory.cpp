/*
 * Creates a worker player's windows on that player's collected heap, each given the surface
 * settings held here, and hands every caller a permission service of its own.
 */
#include "player/view/WorkerComponentFactory.h"

#include "player/core/player/CorePlayer.h"
#include "player/core/sensors/WorkerPermissions.h"
#include "player/view/WorkerWindow.h"
#include "vm/gc/GC.h"

namespace coreplayer {

Window* WorkerComponentFactory::createNativeWindow(CorePlayer& player, View* view, WindowClosedCallback onClose)
{
    return new (player.gc()) WorkerWindow(&player, view, onClose, m_settings);
}

std::unique_ptr<PermissionService> WorkerComponentFactory::createPermissionService()
{
    return std::make_unique<WorkerPermissions>();
}

} // namespace coreplayer
