#include "vm/gc/Safepoint.h"

#include "vm/gc/RecursiveMonitor.h"
#include "vm/gc/SafepointRecord.h"
#include "vm/platform/PlatformOutput.h"
#include "vm/platform/PlatformThreads.h"
#include "vm/platform/RegisterArea.h"

#include <cstdlib>

namespace TVgc {

namespace {

struct ConditionWait {
    pthread_cond_t* condition;
    pthread_mutex_t* mutex;
    bool timed;
    uint32_t milliseconds;
    bool timedOut;
};

// A record that already stands at a safepoint (an outer record, or a requester
// during its own task) keeps that state: the wait is then a plain one.
SafepointRecord* runningRecord()
{
    SafepointRecord* record = SafepointRecord::current();
    return record && !record->atSafepoint() ? record : nullptr;
}

bool waitOnCondition(ConditionWait& wait)
{
    if (wait.timed)
        return conditionWaitTimed(wait.condition, wait.mutex, wait.milliseconds);
    if (!conditionWait(wait.condition, wait.mutex)) {
        // The caller does not hold the monitor: going on would run unguarded.
        logMessage("a monitor wait was refused\n");
        std::abort();
    }
    return false;
}

void lockAtSafepoint(void* stackTop, void* lock)
{
    SafepointRecord* record = SafepointRecord::current();
    record->enterSafepoint(stackTop);
    lockMutex(static_cast<pthread_mutex_t*>(lock));
    record->leaveSafepoint();
}

void waitAtSafepoint(void* stackTop, void* lock)
{
    ConditionWait* wait = static_cast<ConditionWait*>(lock);
    SafepointRecord* record = SafepointRecord::current();
    record->enterSafepoint(stackTop);
    wait->timedOut = waitOnCondition(*wait);
    record->leaveSafepoint();
}

bool waitSafepointAware(ConditionWait& wait)
{
    if (!runningRecord())
        return waitOnCondition(wait);
    razuvez::blockInSafepoint(waitAtSafepoint, &wait);
    return wait.timedOut;
}

} // namespace

void lockSafepointAware(pthread_mutex_t* mutex)
{
    if (tryLockMutex(mutex))
        return;
    if (runningRecord())
        razuvez::blockInSafepoint(lockAtSafepoint, mutex);
    else
        lockMutex(mutex);
}

void safepointAwareWait(RecursiveMonitor& monitor)
{
    safepointAwareConditionWait(monitor.condition(), monitor.mutex());
}

void safepointAwareConditionWait(pthread_cond_t* condition, pthread_mutex_t* mutex)
{
    ConditionWait wait{condition, mutex, false, 0, false};
    waitSafepointAware(wait);
}

bool safepointAwareConditionWaitFor(pthread_cond_t* condition, pthread_mutex_t* mutex, uint32_t milliseconds)
{
    ConditionWait wait{condition, mutex, true, milliseconds, false};
    return waitSafepointAware(wait);
}

void* safepointWaitCallback(void* stackPointer, void*, void*)
{
    if (SafepointRecord* record = SafepointRecord::current()) {
        record->enterSafepoint(stackPointer);
        record->leaveSafepoint();
    }
    return nullptr;
}

} // namespace TVgc
