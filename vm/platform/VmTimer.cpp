/*
 * Runs a callback periodically on a thread of its own. The starter allocates a record that both
 * threads share, and its interval doubles as the stop flag: the stopping thread sets it to 0,
 * joins the thread, and only then frees the record.
 */
#include "vm/platform/VmTimer.h"

#include "vm/platform/PlatformOutput.h"
#include "vm/platform/PlatformThreads.h"
#include "vm/platform/VmAllocation.h"

#include <pthread.h>

#include <atomic>
#include <new>

namespace razuvez {

struct TimerRecord {
    // Written by the stopping thread while the timer thread reads it.
    std::atomic<uint32_t> intervalMicros;
    TimerCallback* callback;
    pthread_t thread;
};

namespace {

void* runTimer(void* argument)
{
    TimerRecord* record = static_cast<TimerRecord*>(argument);
    const timespec sleepTime = TVgc::sleepTimeFor(record->intervalMicros.load(std::memory_order_acquire));
    // The flag is tested only before a sleep. A stop 2 ms into a 10 ms sleep waits out the other 8
    // ms and one more callback, so the callback object must live until stopTimerThread returns.
    while (record->intervalMicros.load(std::memory_order_acquire) != 0) {
        if (!TVgc::sleepFor(sleepTime)) {
            TVgc::logMessage("timer thread stopped: nanosleep failed\n");
            // The record stays allocated; stopTimerThread must still join and free it.
            break;
        }
        record->callback->timerFired();
    }
    return nullptr;
}

void freeRecord(TimerRecord* record)
{
    record->~TimerRecord();
    vmFree(record);
}

} // namespace

TimerRecord* startTimerThread(uint32_t intervalMicros, TimerCallback* callback)
{
    void* memory = vmMalloc(sizeof(TimerRecord));
    if (!memory)
        return nullptr;
    TimerRecord* record = new (memory) TimerRecord{{intervalMicros}, callback, {}};
    if (!TVgc::createThread(&record->thread, nullptr, runTimer, record)) {
        freeRecord(record);
        return nullptr;
    }
    return record;
}

void stopTimerThread(TimerRecord* record)
{
    if (!record)
        return;
    record->intervalMicros.store(0, std::memory_order_release);
    if (int error = pthread_join(record->thread, nullptr)) {
        // The thread may still read the record, so it is left allocated.
        TVgc::logMessage("timer thread could not be joined: %d\n", error);
        return;
    }
    freeRecord(record);
}

} // namespace razuvez
