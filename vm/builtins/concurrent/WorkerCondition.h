#pragma once

// The condition variable that every worker's Condition object of one
// script-level condition shares, bound to one WorkerMutex. A wait gives the
// mutex up whole and takes back every hold it had; woken waiters leave in
// the order they began to wait.

#include <cstdint>

#include "vm/builtins/AtomicRefCounted.h"
#include "vm/builtins/FixedHeapRef.h"
#include "vm/builtins/concurrent/WaitNotifyMonitor.h"
#include "vm/builtins/concurrent/WorkerMutex.h"

namespace razuvez {

class Isolate;

class WorkerCondition final : public AtomicRefCounted {
public:
    enum class WaitResult : uint8_t { kWoken, kTimedOut, kInterrupted };

    explicit WorkerCondition(WorkerMutex* mutex) : m_mutex(mutex) {}
    void destroy() override { delete this; }

    WorkerMutex* mutex() const { return m_mutex.get(); }

    // The caller owns the mutex. timeout: milliseconds, -1 for none. An
    // interrupted wait returns without the mutex. isolate: the calling
    // core's; on a core outside any worker the wait returns kWoken at once.
    WaitResult wait(int64_t timeout, Isolate* isolate);
    // The caller owns the mutex.
    void notify();
    void notifyAll();

private:
    FixedHeapRef<WorkerMutex> m_mutex;
    WaitNotifyMonitor m_monitor;
};

} // namespace razuvez
