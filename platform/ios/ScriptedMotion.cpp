#include "platform/ios/ScriptedMotion.h"

#include <algorithm>
#include <cstdio>

#include "host/motion/MotionProvider.h"
#include "host/runloop/RunLoop.h"
#include "player/core/util/PlatformTimer.h"

namespace vyr {

ScriptedMotion::ScriptedMotion(std::unique_ptr<host::MotionScript> script, host::MotionProvider& provider,
                               host::RunLoop& loop)
    : m_script(std::move(script)), m_provider(provider), m_loop(loop), m_startMs(coreplayer::platformGetTimerMs())
{
}

ScriptedMotion::~ScriptedMotion()
{
    if (m_timer)
        m_loop.removeTimer(m_timer);
}

bool ScriptedMotion::start()
{
    return scheduleNext();
}

uint64_t ScriptedMotion::elapsedMs() const
{
    return static_cast<uint64_t>(std::max<int64_t>(0, coreplayer::platformGetTimerMs() - m_startMs));
}

// The loop's timers repeat: each one is replaced by the next sample's.
bool ScriptedMotion::scheduleNext()
{
    if (m_timer)
        m_loop.removeTimer(m_timer);
    m_timer = 0;
    if (m_script->finished())
        return true;
    const uint64_t now = elapsedMs();
    const uint64_t due = m_script->nextTimeMs();
    const auto wait = static_cast<uint32_t>(std::min<uint64_t>(due > now ? due - now : 0, UINT32_MAX));
    m_timer = m_loop.addTimer(wait, &ScriptedMotion::onTimer, this);
    return m_timer != 0;
}

void ScriptedMotion::onTimer(void* self)
{
    auto* motion = static_cast<ScriptedMotion*>(self);
    motion->m_script->deliverDue(motion->elapsedMs(), motion->m_provider);
    if (!motion->scheduleNext())
        std::fprintf(stderr, "vyr: the motion file stops: the run loop refused a timer\n");
}

} // namespace vyr
