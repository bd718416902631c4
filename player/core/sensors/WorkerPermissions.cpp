/*
 * Answers each status query with the same denied value, whatever the kind.
 */
#include "player/core/sensors/WorkerPermissions.h"

#include "player/core/sensors/PermissionManager.h"

namespace coreplayer {

int32_t WorkerPermissions::authorizationStatus(int32_t) { return PermissionManager::kDeniedString; }

} // namespace coreplayer
