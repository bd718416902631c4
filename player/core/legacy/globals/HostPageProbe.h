#pragma once

// The dispatcher of class 2198: method 101 answers, to trusted callers
// only (the player's own settings domain), true while the player knows no
// hosting page and false once it has one. Other callers and other methods
// get nothing.

#include <cstdint>

namespace coreplayer {

class CorePlayer;
struct NativeCallInfo;

class HostPageProbe {
public:
    static constexpr uint64_t kHostPageUnknown = 101;
    static void dispatch(NativeCallInfo* call);
    // Whether the player's current security context is a trusted domain.
    static bool callerIsTrusted(CorePlayer& player);
};

} // namespace coreplayer
