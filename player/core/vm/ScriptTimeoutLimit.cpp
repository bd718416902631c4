#include "player/core/vm/ScriptTimeoutLimit.h"

namespace coreplayer {

int32_t ScriptTimeoutLimit::effectiveMs()
{
    if (m_cachedMs == 0)
        cache(clamped(kPlatformDefaultMs));
    return m_cachedMs;
}

void ScriptTimeoutLimit::setMs(int32_t milliseconds) { cache(clamped(milliseconds)); }

void ScriptTimeoutLimit::setUnclamped(int32_t milliseconds)
{
    cache(milliseconds > 0 ? milliseconds : kPlatformDefaultMs);
}

int32_t ScriptTimeoutLimit::clamped(int32_t milliseconds)
{
    if (milliseconds <= 0)
        return kPlatformDefaultMs;
    return milliseconds > kMaximumMs ? kMaximumMs : milliseconds;
}

void ScriptTimeoutLimit::cache(int32_t candidate) { m_cachedMs = m_overrideMs >= 1 ? m_overrideMs : candidate; }

} // namespace coreplayer
