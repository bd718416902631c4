#pragma once

// Lets several script objects share one bitmap core. The core itself counts
// as one holder; the last release frees the handle and, unless the caller
// keeps it, the core.

#include <cstdint>

namespace coreplayer {

class SBitmapCore;

class SharedCoreHandle {
public:
    // Adds a holder, making the core's handle on first use.
    static SharedCoreHandle* acquire(SBitmapCore& core);
    // With keepCore the caller goes on owning the core, so a handle that
    // other holders still hold forgets it.
    void release(bool keepCore);

    SBitmapCore* core() const { return m_core; }
    int32_t holderCount() const { return m_count; }

private:
    explicit SharedCoreHandle(SBitmapCore& core) : m_core(&core) {}

    SBitmapCore* m_core;
    int32_t m_count = 1;
};

} // namespace coreplayer
