#include "player/core/sensors/PermissionManager.h"

#include "player/core/player/CorePlayer.h"
#include "player/core/sensors/DeviceServices.h"

namespace coreplayer {

PermissionManager::Status PermissionManager::locationStatus(CorePlayer& player)
{
    if (player.swfVersionLimit() < kFirstAskingVersion)
        return Status::kGranted;
    return fromLocationAuthorization(DeviceServices::current().locationAuthorization());
}

PermissionManager::Status PermissionManager::fromLocationAuthorization(int32_t authorization)
{
    if (authorization == 3 || authorization == 4)
        return Status::kGranted;
    return authorization == 0 ? Status::kUnknown : Status::kDenied;
}

} // namespace coreplayer
