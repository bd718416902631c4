#pragma once

// How many collectors run their presweep hooks right now, so that reading a
// weak reference costs one load while none does, rather than a look at the
// referent's collector in its block header.

#include <atomic>
#include <cstdint>

namespace TVgc::presweep {

extern std::atomic<int32_t> running;

// Sets a collector's in-presweep flag and keeps the count with it.
inline void enter(bool& inPresweep)
{
    inPresweep = true;
    running.fetch_add(1, std::memory_order_relaxed);
}

inline void leave(bool& inPresweep)
{
    if (inPresweep)
        running.fetch_sub(1, std::memory_order_relaxed);
    inPresweep = false;
}

} // namespace TVgc::presweep
