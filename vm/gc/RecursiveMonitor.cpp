#include "vm/gc/RecursiveMonitor.h"

#include "vm/gc/Safepoint.h"
#include "vm/platform/PlatformOutput.h"
#include "vm/platform/PlatformThreads.h"

#include <cstdlib>

namespace TVgc {

namespace {

[[noreturn]] void stopWith(const char* message)
{
    logMessage("%s", message);
    std::abort();
}

} // namespace

RecursiveMonitor::RecursiveMonitor()
{
    if (createRecursiveMutex(&m_mutex) != 0)
        stopWith("failed to create a monitor's mutex\n");
    if (!createCondition(&m_condition))
        stopWith("failed to create a monitor's condition\n");
}

RecursiveMonitor::~RecursiveMonitor()
{
    if (!destroyCondition(&m_condition) || !destroyMutex(&m_mutex))
        logMessage("a monitor was destroyed while in use\n");
}

void RecursiveMonitor::lock()
{
    lockSafepointAware(&m_mutex);
}

void RecursiveMonitor::unlock()
{
    unlockMutex(&m_mutex);
}

void RecursiveMonitor::wait()
{
    safepointAwareWait(*this);
}

bool RecursiveMonitor::waitFor(uint32_t milliseconds)
{
    return safepointAwareConditionWaitFor(&m_condition, &m_mutex, milliseconds);
}

void RecursiveMonitor::notify()
{
    // A lost wake-up would leave the waiter blocked for good.
    if (!conditionSignal(&m_condition))
        stopWith("a monitor's signal was refused\n");
}

void RecursiveMonitor::notifyAll()
{
    if (!conditionBroadcast(&m_condition))
        stopWith("a monitor's broadcast was refused\n");
}

} // namespace TVgc
