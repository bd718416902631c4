#pragma once

#include <cstdint>

namespace coreplayer {

// A native object's wait for a permission. The asker owns it and keeps it
// until it is answered; the manager writes the kind it waits for.
class PermissionRequest {
public:
    virtual void onPermissionStatus(PermissionRequest* request, int32_t kind, int32_t status) = 0;

    int32_t kind = 0;

protected:
    ~PermissionRequest() = default;
};

} // namespace coreplayer
