#pragma once

// How long a script may run before the watchdog interrupts it: the platform's
// default, kept within one minute, unless the settings give an override
// ("ScriptStuckTimeout", in milliseconds; 0 for none), which wins whenever the
// limit is worked out.

#include <cstdint>

namespace coreplayer {

class ScriptTimeoutLimit {
public:
    static constexpr int32_t kPlatformDefaultMs = 15000;
    static constexpr int32_t kMaximumMs = 60000;

    // The cached limit, worked out from the default at the first call.
    int32_t effectiveMs(int32_t overrideMs);
    // 1 to 60000 kept, above cut to 60000, 0 or less the default.
    void setMs(int32_t milliseconds, int32_t overrideMs);
    // Any positive value kept, else the default.
    void setUnclamped(int32_t milliseconds, int32_t overrideMs);

private:
    static int32_t clamped(int32_t milliseconds);
    void cache(int32_t candidate, int32_t overrideMs);

    int32_t m_cachedMs = 0;
};

} // namespace coreplayer
