#pragma once

// The permission statuses script reads: for now only the location's, from
// the platform's location authorization. Content older than version 59
// predates the question and always holds the permission.

#include <cstdint>

namespace coreplayer {

class CorePlayer;

class PermissionManager {
public:
    enum class Status { kUnknown, kGranted, kDenied };
    static constexpr int32_t kFirstAskingVersion = 59;

    static Status locationStatus(CorePlayer& player);
    // 3 and 4 grant, 0 is undecided, anything else denies.
    static Status fromLocationAuthorization(int32_t authorization);
};

} // namespace coreplayer
