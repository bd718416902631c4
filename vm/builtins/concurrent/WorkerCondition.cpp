#include "vm/builtins/concurrent/WorkerCondition.h"

#include "vm/builtins/concurrent/InterruptibleWait.h"

namespace razuvez {

WorkerCondition::WaitResult WorkerCondition::wait(int64_t timeout, Isolate* isolate)
{
    if (!isolate)
        return WaitResult::kWoken;
    // Registered before the mutex is given up: a notifier needs this
    // monitor, which the waiter holds until it waits, so no notify issued
    // after the release is lost.
    InterruptibleWait wait(isolate, m_monitor);
    const int64_t holds = m_mutex->releaseForWait();
    wait.waitForWake(timeout);
    const bool timedOut = wait.timedOut();
    if (!wait.interrupted() && !timedOut)
        wait.waitForTurn();
    if (wait.interrupted() || !m_mutex->reacquireAfterWait(wait, holds))
        return WaitResult::kInterrupted;
    return timedOut ? WaitResult::kTimedOut : WaitResult::kWoken;
}

void WorkerCondition::notify()
{
    TVgc::RecursiveMonitor::Locker locked(m_monitor);
    m_monitor.notifyWaiter();
}

void WorkerCondition::notifyAll()
{
    TVgc::RecursiveMonitor::Locker locked(m_monitor);
    m_monitor.notifyAllWaiters();
}

} // namespace razuvez
