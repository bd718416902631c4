#include "player/core/vm/WorkerRunLoop.h"

#include "player/core/player/CorePlayer.h"

namespace coreplayer {

void WorkerRunLoop::setTickTarget(CorePlayer* player)
{
    TVgc::RecursiveMonitor::Locker hold(m_monitor);
    m_tickTarget = player;
}

void WorkerRunLoop::run()
{
    TVgc::RecursiveMonitor::Locker hold(m_monitor);
    while (!m_stopRequested) {
        const bool due = m_monitor.waitFor(kTickIntervalMs);
        if (!due || m_stopRequested || !m_tickTarget)
            continue;
        // The tick runs script, which may stop this loop from the worker itself
        // or wait for another thread that wants to stop it.
        CorePlayer* target = m_tickTarget;
        m_monitor.unlock();
        target->doPlay(true);
        m_monitor.lock();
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

} // namespace coreplayer
