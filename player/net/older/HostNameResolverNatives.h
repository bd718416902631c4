#pragma once

// The older engine's HostNameResolver (class 15, method 0): asks the
// sandbox whether the running movie may reach a host name and answers on
// the object with "onResolveSuccess" or "onResolveFailure" and the name
// (an HTTP or HTTPS URL without its default port), while the object lives.

#include <cstdint>

namespace coreplayer {

struct NativeCallInfo;

class HostNameResolverNatives {
public:
    static constexpr uint32_t kClassId = 15;

    static bool install();
    static void dispatch(NativeCallInfo* call);
};

} // namespace coreplayer
