#pragma once

// The older engine's asset cache class (2401), for trusted callers only
// (the player's own settings domain): method 207 answers the signed-library
// cache's size in bytes, 206 trims the cache to its limit. Other callers
// and methods get nothing. The cache lives above the player core, so the
// program installs the class into the core's table of native classes.

#include <cstdint>

namespace coreplayer {

struct NativeCallInfo;

class AssetCacheNatives {
public:
    static constexpr uint32_t kClassId = 2401;
    static constexpr uint64_t kTrimToLimit = 206;
    static constexpr uint64_t kUsedBytes = 207;
    static void dispatch(NativeCallInfo* call);
    // Puts the class into the native class table; true once it is there.
    static bool install();
};

} // namespace coreplayer
