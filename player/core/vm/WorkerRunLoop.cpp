#include "player/core/vm/WorkerRunLoop.h"

#include "host/mach/MachClock.h"

namespace coreplayer {

void WorkerRunLoop::setTickTarget(TickTarget* target)
{
    TVgc::RecursiveMonitor::Locker hold(m_monitor);
    m_tickTarget = target;
}

void WorkerRunLoop::run()
{
    TVgc::RecursiveMonitor::Locker hold(m_monitor);
    uint64_t nextTick = host::MachClock::nowMs();
    while (!m_stopRequested) {
        // The target runs script, which may stop this loop from the worker
        // itself or wait for another thread that wants to stop it: it runs
        // without the monitor.
        TickTarget* target = m_tickTarget;
        if (m_wakeRequested) {
            m_wakeRequested = false;
            if (target) {
                m_monitor.unlock();
                target->serviceMessages();
                m_monitor.lock();
            }
            continue;
        }
        const uint64_t now = host::MachClock::nowMs();
        if (now >= nextTick) {
            // Counted from this tick, so that a tick seen late never brings
            // the next one closer.
            nextTick = now + kTickIntervalMs;
            if (target) {
                m_monitor.unlock();
                target->runTick();
                m_monitor.lock();
            }
            continue;
        }
        const uint64_t left = nextTick - now;
        m_monitor.waitFor(uint32_t(left < kClockSliceMs ? left : kClockSliceMs));
    }
}

void WorkerRunLoop::stop()
{
    TVgc::RecursiveMonitor::Locker hold(m_monitor);
    m_stopRequested = true;
    m_monitor.notifyAll();
}

bool WorkerRunLoop::stopRequested()
{
    TVgc::RecursiveMonitor::Locker hold(m_monitor);
    return m_stopRequested;
}

void WorkerRunLoop::wake()
{
    TVgc::RecursiveMonitor::Locker hold(m_monitor);
    m_wakeRequested = true;
    m_monitor.notifyAll();
}

} // namespace coreplayer
