/*
 * Passes the core to the base guard, which does the restoring.
 */
#include "player/core/vm/PlayerCallbackScope.h"

#include "player/core/vm/PlayerVmCore.h"

namespace coreplayer {

PlayerCallbackScope::PlayerCallbackScope(PlayerVmCore* core) : razuvez::CallStackRestoreGuard(core) {}

} // namespace coreplayer
