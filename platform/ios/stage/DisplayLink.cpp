/*
 * Paces a callback on a run loop's millisecond timer, re-arming it whenever the rounded gap
 * changes, so that fractional frame periods average out instead of drifting.
 */
#include "platform/ios/stage/DisplayLink.h"

#include <cmath>

namespace vyr {

DisplayLink::DisplayLink(host::RunLoop& loop, host::RunLoop::Callback callback, void* context)
    : m_loop(loop), m_callback(callback), m_context(context)
{
}

bool DisplayLink::start()
{
    if (m_timer != 0)
        return true;
    m_firings = 0;
    m_elapsedMs = 0;
    m_periodMs = 1000.0 / m_framesPerSecond * m_frameInterval;
    return arm(nextGapMs());
}

void DisplayLink::stop()
{
    if (m_timer == 0)
        return;
    m_loop.removeTimer(m_timer);
    m_timer = 0;
}

uint32_t DisplayLink::nextGapMs() const
{
    // Due times are rounded from the start, not from the last firing: at a period of 16.67 ms they
    // are 17, 33 and 50, so the gaps run 17, 16, 17.
    const auto due = static_cast<uint64_t>(std::llround(static_cast<double>(m_firings + 1) * m_periodMs));
    return static_cast<uint32_t>(due - m_elapsedMs);
}

bool DisplayLink::arm(uint32_t gapMs)
{
    m_gapMs = gapMs;
    m_timer = m_loop.addTimer(gapMs, &DisplayLink::onTimer, this);
    return m_timer != 0;
}

void DisplayLink::onTimer(void* self)
{
    auto* link = static_cast<DisplayLink*>(self);
    link->m_elapsedMs += link->m_gapMs;
    ++link->m_firings;
    const uint32_t gap = link->nextGapMs();
    // The loop's timer repeats: only a changed gap needs a new one.
    if (gap != link->m_gapMs) {
        link->m_loop.removeTimer(link->m_timer);
        link->arm(gap);
    }
    // Comes last, after any re-arming, so the callback may call stop() on the timer now in place.
    link->m_callback(link->m_context);
}

} // namespace vyr
