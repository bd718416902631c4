#pragma once

// The lock that every worker's Mutex object of one script-level mutex
// shares. Holds are recursive and counted. A blocked locker waits on the
// lock monitor and tries the platform mutex only when it heads the
// monitor's list, and tryLock gives way to every blocked locker, so the
// mutex goes to blocked threads in arrival order. The platform mutex is
// only ever tried, never waited for: threads block on the monitor, whose
// waits stand at a safepoint and can be interrupted.

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "vm/builtins/AtomicRefCounted.h"
#include "vm/builtins/concurrent/WaitNotifyMonitor.h"

namespace razuvez {

class Isolate;

class WorkerMutex final : public AtomicRefCounted {
public:
    WorkerMutex();
    ~WorkerMutex() override;
    void destroy() override { delete this; }

    // False when the platform refused the mutex: it can then never be held.
    bool initialized() const { return m_initialized; }

    // isolate: the calling core's, null on a core outside any worker, where
    // nothing happens. False when the wait was interrupted: the thread then
    // holds nothing and its caller raises.
    bool lock(Isolate* isolate);
    // False while any thread is blocked in lock, or when another thread holds
    // the mutex.
    bool tryLock();
    // False when the calling thread is not the owner.
    bool unlock();
    bool ownedByCurrentThread() const;
    int64_t holdCount() const { return m_holdCount; }

    // A Condition's wait gives the mutex up whole and takes it back whole.
    // The caller owns the mutex; returns the holds it had.
    int64_t releaseForWait();
    // The thread moves from the condition's monitor to the lock monitor, in
    // the order in which it leaves the condition. False when interrupted:
    // the thread then holds nothing.
    bool reacquireAfterWait(class InterruptibleWait& conditionWait, int64_t holds);

private:
    // One more hold of the platform mutex this thread has just taken, or
    // already owns.
    void addHold();
    // The loop of a blocked locker; the thread has registered on the lock monitor.
    bool takeInTurn(class InterruptibleWait& wait);
    void wakeLockers();

    pthread_mutex_t m_mutex;
    // Written by the owning thread only; other threads only compare the owner
    // with themselves.
    int64_t m_holdCount = 0;
    std::atomic<uintptr_t> m_owner{0};
    bool m_initialized = false;
    WaitNotifyMonitor m_lockMonitor;
};

} // namespace razuvez
