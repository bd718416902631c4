/*
 * Passes locking, waiting and signalling to the platform layer, using its safepoint-aware calls
 * wherever a thread may block. When the mutex or condition could not be created, the calls that
 * need it do nothing, so callers then get no exclusion.
 */
#include "vm/gc/TMutex.h"

#include "vm/gc/Safepoint.h"
#include "vm/platform/PlatformOutput.h"
#include "vm/platform/PlatformThreads.h"

namespace TVgc {

TMutex::TMutex()
{
    init();
}

TMutex::~TMutex()
{
    destroy();
}

void TMutex::lock()
{
    if (initialized())
        lockSafepointAware(&m_mutex);
}

void TMutex::unlock()
{
    if (initialized())
        unlockMutex(&m_mutex);
}

TMutexWithCondition::TMutexWithCondition()
    : m_conditionInitialized(createCondition(&m_condition))
{
}

// The mutex goes first and the condition after it; the base then finds the
// mutex already destroyed.
TMutexWithCondition::~TMutexWithCondition()
{
    destroy();
    if (m_conditionInitialized && !destroyCondition(&m_condition))
        logMessage("a condition was destroyed while in use\n");
}

// No predicate is checked here, so the caller has to recheck its own state after the return.
void TMutexWithCondition::wait()
{
    if (usable())
        safepointAwareConditionWait(&m_condition, &m_mutex);
}

bool TMutexWithCondition::waitFor(uint32_t milliseconds)
{
    // An unusable object answers true at once, as a timeout would, so a loop that runs until the
    // time is up still ends.
    return !usable() || safepointAwareConditionWaitFor(&m_condition, &m_mutex, milliseconds);
}

void TMutexWithCondition::notify()
{
    if (usable() && !conditionSignal(&m_condition))
        logMessage("a condition signal was refused\n");
}

void TMutexWithCondition::notifyAll()
{
    if (usable() && !conditionBroadcast(&m_condition))
        logMessage("a condition broadcast was refused\n");
}

} // namespace TVgc
