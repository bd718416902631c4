/*
 * Plays timed events with one loop timer at a time: scheduling arms it for the next event, and its
 * callback delivers what is due and schedules again until the subclass is finished. Times are
 * measured from construction, so a late start() finds the early events already due.
 */
#include "platform/ios/ScriptedTimeline.h"

#include <algorithm>
#include <cstdio>

#include "host/runloop/RunLoop.h"
#include "player/core/util/PlatformTimer.h"

namespace vyr {

ScriptedTimeline::ScriptedTimeline(host::RunLoop& loop, const char* name)
    : m_loop(loop), m_name(name), m_startMs(coreplayer::platformGetTimerMs())
{
}

ScriptedTimeline::~ScriptedTimeline()
{
    if (m_timer)
        m_loop.removeTimer(m_timer);
}

bool ScriptedTimeline::start() { return scheduleNext(); }

uint64_t ScriptedTimeline::elapsedMs() const
{
    return static_cast<uint64_t>(std::max<int64_t>(0, coreplayer::platformGetTimerMs() - m_startMs));
}

// The loop's timers repeat: each one is replaced by the next event's.
bool ScriptedTimeline::scheduleNext()
{
    if (m_timer)
        m_loop.removeTimer(m_timer);
    // Cleared before the finished check, so the destructor does not remove the same timer again.
    m_timer = 0;
    if (finished())
        return true;
    const uint64_t now = elapsedMs();
    const uint64_t due = nextTimeMs();
    // An event due at 500 ms when 620 have passed waits 0, not an underflowed difference.
    const auto wait = static_cast<uint32_t>(std::min<uint64_t>(due > now ? due - now : 0, UINT32_MAX));
    m_timer = m_loop.addTimer(wait, &ScriptedTimeline::onTimer, this);
    return m_timer != 0;
}

void ScriptedTimeline::onTimer(void* self)
{
    auto* timeline = static_cast<ScriptedTimeline*>(self);
    std::string error;
    if (!timeline->deliverDue(timeline->elapsedMs(), &error)) {
        std::fprintf(stderr, "vyr: the %s stops: %s\n", timeline->m_name, error.c_str());
        timeline->m_loop.removeTimer(timeline->m_timer);
        timeline->m_timer = 0;
        return;
    }
    if (!timeline->scheduleNext())
        std::fprintf(stderr, "vyr: the %s stops: the run loop refused a timer\n", timeline->m_name);
}

} // namespace vyr
