#pragma once

// A background worker's permissions: a worker has no screen to ask the user
// on, so every kind is denied and a request is never put to anyone.

#include "player/core/sensors/PermissionService.h"

namespace coreplayer {

class WorkerPermissions final : public PermissionService {
public:
    int32_t authorizationStatus(int32_t kind) override;
    void requestAccess(int32_t kind, PermissionRequest* request) override {}
};

} // namespace coreplayer
