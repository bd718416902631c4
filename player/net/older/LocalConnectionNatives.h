#pragma once

// The older engine's LocalConnection (class 2200): connect, send, close,
// domain and isPerUser over the player's local connection managers (one
// for the per-user segment, one for the shared one). The object's native
// data holds its choice of segment, fixed by its first connect, send or
// close; a later change only warns (102). A collected object's name is
// given back at its manager's next turn.

#include <cstdint>

namespace coreplayer {

struct NativeCallInfo;

class LocalConnectionNatives {
public:
    static constexpr uint32_t kClassId = 2200;
    static constexpr int32_t kPerUserLockedWarning = 102;

    enum Method : uint32_t {
        kConnect = 0,
        kSend = 1,
        kClose = 2,
        kDomain = 3,
        kIsPerUserGet = 4,
        kIsPerUserSet = 5,
        kConstruct = 6,
    };

    static bool install();
    static void dispatch(NativeCallInfo* call);
};

} // namespace coreplayer
