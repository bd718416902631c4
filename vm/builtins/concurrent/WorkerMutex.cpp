/*
 * Builds a recursive, first-come lock from a platform mutex, an owner id with a hold count, and a
 * monitor on which lockers queue. The platform mutex is only ever tried, never blocked on, so that
 * a waiting worker can be interrupted. The final unlock wakes the queue, and the thread at its
 * head tries again. A condition wait uses the same queue to get the mutex back.
 */
#include "vm/builtins/concurrent/WorkerMutex.h"

#include "vm/builtins/concurrent/InterruptibleWait.h"
#include "vm/platform/PlatformThreads.h"

namespace razuvez {

namespace {

uintptr_t currentThreadId() { return uintptr_t(pthread_self()); }

} // namespace

WorkerMutex::WorkerMutex() : m_initialized(TVgc::createRecursiveMutex(&m_mutex) == 0) {}

WorkerMutex::~WorkerMutex()
{
    if (m_initialized)
        TVgc::destroyMutex(&m_mutex);
}

bool WorkerMutex::ownedByCurrentThread() const
{
    return m_owner.load(std::memory_order_acquire) == currentThreadId();
}

void WorkerMutex::addHold()
{
    if (m_holdCount == 0)
        m_owner.store(currentThreadId(), std::memory_order_release);
    ++m_holdCount;
}

bool WorkerMutex::takeInTurn(InterruptibleWait& wait)
{
    for (;;) {
        // The monitor stays held from this test until the wait gives it up, and an unlocking
        // thread needs it to wake lockers, so a release in between is not missed.
        if (wait.isFirst() && TVgc::tryLockMutex(&m_mutex))
            return true;
        wait.waitForWake(InterruptibleWait::kNoTimeout);
        if (wait.interrupted())
            return false;
    }
}

bool WorkerMutex::lock(Isolate* isolate)
{
    if (!isolate)
        return true;
    InterruptibleWait wait(isolate, m_lockMonitor);
    // An owner locking again skips the queue; it would otherwise wait for itself.
    if (!ownedByCurrentThread() && !takeInTurn(wait))
        return false;
    addHold();
    return true;
}

bool WorkerMutex::tryLock()
{
    if (ownedByCurrentThread()) {
        // The platform mutex is held once per owner, whatever the holds: one
        // more platform hold here would outlive the last unlock.
        addHold();
        return true;
    }
    TVgc::RecursiveMonitor::Locker locked(m_lockMonitor);
    // A queued thread goes first even if the platform mutex is free.
    if (m_lockMonitor.hasWaiterNodes() || !TVgc::tryLockMutex(&m_mutex))
        return false;
    addHold();
    return true;
}

bool WorkerMutex::unlock()
{
    if (!ownedByCurrentThread())
        return false;
    if (--m_holdCount == 0) {
        // Cleared while the platform mutex is still held: done later, it could erase the id of the
        // next owner.
        m_owner.store(0, std::memory_order_release);
        TVgc::unlockMutex(&m_mutex);
        wakeLockers();
    }
    return true;
}

void WorkerMutex::wakeLockers()
{
    TVgc::RecursiveMonitor::Locker locked(m_lockMonitor);
    m_lockMonitor.notifyAllWaiters();
}

int64_t WorkerMutex::releaseForWait()
{
    // With three holds this returns 3 after a single platform unlock, and reacquireAfterWait later
    // restores the 3 after a single platform lock.
    const int64_t holds = m_holdCount;
    m_holdCount = 0;
    m_owner.store(0, std::memory_order_release);
    TVgc::unlockMutex(&m_mutex);
    wakeLockers();
    return holds;
}

bool WorkerMutex::reacquireAfterWait(InterruptibleWait& conditionWait, int64_t holds)
{
    InterruptibleWait wait(conditionWait, m_lockMonitor);
    if (!takeInTurn(wait))
        return false;
    m_owner.store(currentThreadId(), std::memory_order_release);
    m_holdCount = holds;
    return true;
}

} // namespace razuvez
