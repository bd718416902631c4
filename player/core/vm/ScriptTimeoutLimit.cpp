#include "player/core/vm/ScriptTimeoutLimit.h"

namespace coreplayer {

int32_t ScriptTimeoutLimit::effectiveMs(int32_t overrideMs)
{
    if (m_cachedMs == 0)
        cache(clamped(kPlatformDefaultMs), overrideMs);
    return m_cachedMs;
}

void ScriptTimeoutLimit::setMs(int32_t milliseconds, int32_t overrideMs) { cache(clamped(milliseconds), overrideMs); }

void ScriptTimeoutLimit::setUnclamped(int32_t milliseconds, int32_t overrideMs)
{
    cache(milliseconds > 0 ? milliseconds : kPlatformDefaultMs, overrideMs);
}

int32_t ScriptTimeoutLimit::clamped(int32_t milliseconds)
{
    if (milliseconds <= 0)
        return kPlatformDefaultMs;
    return milliseconds > kMaximumMs ? kMaximumMs : milliseconds;
}

void ScriptTimeoutLimit::cache(int32_t candidate, int32_t overrideMs)
{
    m_cachedMs = overrideMs >= 1 ? overrideMs : candidate;
}

} // namespace coreplayer
