#pragma once

// How long a script may run before the watchdog interrupts it: the platform's
// default, kept within one minute, unless the settings give an override.

#include <cstdint>

namespace coreplayer {

class ScriptTimeoutLimit {
public:
    static constexpr int32_t kPlatformDefaultMs = 15000;
    static constexpr int32_t kMaximumMs = 60000;

    // The cached limit, worked out from the default at the first call.
    int32_t effectiveMs();
    // 1 to 60000 kept, above cut to 60000, 0 or less the default.
    void setMs(int32_t milliseconds);
    // Any positive value kept, else the default.
    void setUnclamped(int32_t milliseconds);
    // "ScriptStuckTimeout" in milliseconds; 0 for none.
    void setOverrideMs(int32_t milliseconds) { m_overrideMs = milliseconds; }

private:
    static int32_t clamped(int32_t milliseconds);
    void cache(int32_t candidate);

    int32_t m_cachedMs = 0;
    int32_t m_overrideMs = 0;
};

} // namespace coreplayer
