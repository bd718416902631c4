/*
 * Passes each timer turn of the base timeline on to the motion script, which gives the provider
 * its due samples; it never reports a failure.
 */
#include "platform/ios/ScriptedMotion.h"

#include "host/motion/MotionProvider.h"

namespace vyr {

ScriptedMotion::ScriptedMotion(std::unique_ptr<host::MotionScript> script, host::MotionProvider& provider,
                               host::RunLoop& loop)
    : ScriptedTimeline(loop, "motion file"), m_script(std::move(script)), m_provider(provider)
{
}

bool ScriptedMotion::deliverDue(uint64_t nowMs, std::string*)
{
    m_script->deliverDue(nowMs, m_provider);
    return true;
}

} // namespace vyr
