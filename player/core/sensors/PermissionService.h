#pragma once

// What a player's platform answers about the user's permissions: the status
// of a kind, as the index of its string among the player's constant
// strings, and requests that are answered later or at once.

#include <cstdint>

#include "player/core/sensors/PermissionRequest.h"

namespace coreplayer {

class PermissionService {
public:
    virtual ~PermissionService() = default;

    virtual int32_t authorizationStatus(int32_t kind) = 0;
    virtual void requestAccess(int32_t kind, PermissionRequest* request) = 0;
};

} // namespace coreplayer
