#include "vm/builtins/concurrent/InterruptibleWait.h"

#include <chrono>

#include "vm/builtins/Isolate.h"
#include "vm/core/VmCore.h"

namespace razuvez {

namespace {

int64_t nowMilliseconds()
{
    // Not the wall clock: a clock change must neither end a wait early nor
    // stretch it.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

InterruptibleWait::InterruptibleWait(Isolate* isolate, WaitNotifyMonitor& monitor)
    : m_isolate(isolate), m_monitor(monitor)
{
    TVgc::RecursiveMonitor::Locker interruptLock(m_isolate->interruptLock());
    m_isolate->setBlockedOn(&m_monitor);
    m_monitor.lock();
    m_monitor.append(&m_node);
    m_registered = true;
}

InterruptibleWait::InterruptibleWait(InterruptibleWait& previous, WaitNotifyMonitor& monitor)
    : m_isolate(previous.m_isolate), m_monitor(monitor)
{
    // The previous monitor is held: this one may be taken after it, but the
    // interrupt lock only before either.
    m_monitor.lock();
    m_monitor.append(&m_node);
    previous.m_registered = false;
    previous.m_monitor.unlink(&previous.m_node);
    previous.m_monitor.unlock();
    m_monitor.unlock();
    // Between these steps the worker blocks on nothing: an interruption
    // meanwhile only sets its flag, which the next wait looks at first.
    TVgc::RecursiveMonitor::Locker interruptLock(m_isolate->interruptLock());
    m_isolate->setBlockedOn(&m_monitor);
    m_monitor.lock();
    m_registered = true;
}

void InterruptibleWait::unregister()
{
    if (!m_registered)
        return;
    m_registered = false;
    m_monitor.unlink(&m_node);
    m_monitor.unlock();
    TVgc::RecursiveMonitor::Locker interruptLock(m_isolate->interruptLock());
    m_isolate->setBlockedOn(nullptr);
}

bool InterruptibleWait::workerInterrupted()
{
    if (m_isolate->isInterrupted())
        return true;
    VmCore* core = m_isolate->core();
    return core
        && (core->interruptReason() == VmCore::kScriptTimeout
            || core->pendingInterruptReason() == VmCore::kScriptTimeout);
}

void InterruptibleWait::waitForWake(int64_t timeout)
{
    m_timedOut = false;
    m_node.woken = false;
    m_interrupted = workerInterrupted();
    if (m_interrupted)
        return;
    m_monitor.enterWait();
    const int64_t deadline = timeout < 0 ? 0 : nowMilliseconds() + timeout;
    for (bool first = true;; first = false) {
        if (timeout < 0) {
            m_monitor.wait();
        } else {
            const int64_t remaining = deadline - nowMilliseconds();
            if (remaining <= 0 && !first)
                m_timedOut = true;
            else
                m_timedOut = m_monitor.waitFor(uint32_t(remaining > 0 ? remaining : 0));
        }
        if (m_node.woken) {
            m_timedOut = false;
            break;
        }
        m_interrupted = workerInterrupted();
        if (m_interrupted || m_timedOut)
            break;
    }
    m_monitor.leaveWait();
}

void InterruptibleWait::waitForTurn()
{
    while (!isFirst()) {
        m_interrupted = workerInterrupted();
        if (m_interrupted)
            return;
        m_monitor.enterWait();
        m_monitor.wait();
        m_monitor.leaveWait();
    }
}

} // namespace razuvez
