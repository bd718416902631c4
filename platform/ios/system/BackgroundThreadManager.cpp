/*
 * Makes one worker per CPU and lends out idle ones under a lock, so that two callers cannot take
 * the same worker. A borrower gives a worker back through its waitForJob, not through the pool.
 */
#include "platform/ios/system/BackgroundThreadManager.h"

#include <algorithm>

#include "player/render/bitmap/CpuCount.h"

namespace vyr {

BackgroundThreadManager::BackgroundThreadManager() : m_count(coreplayer::getCpuCount())
{
    // With one CPU the array stays empty and m_disabled stays true, which keeps acquireIdleThreads
    // from touching the null entries.
    if (m_count < 2)
        return;
    m_count = std::min(m_count, kMaxWorkers);
    for (int32_t i = 0; i < m_count; ++i)
        m_workers[i] = std::make_unique<BackgroundThread>();
    m_disabled = false;
}

// Every worker is told to quit before the first is waited for, so that
// they end together.
BackgroundThreadManager::~BackgroundThreadManager()
{
    for (const std::unique_ptr<BackgroundThread>& worker : m_workers) {
        if (worker)
            worker->quit();
    }
}

int32_t BackgroundThreadManager::acquireIdleThreads(int32_t wanted, coreplayer::BackgroundWorker** out,
                                                    bool includeLast)
{
    if (m_disabled)
        return 0;
    std::lock_guard<std::mutex> hold(m_claimLock);
    const int32_t limit = std::min(wanted, m_count);
    // With 4 workers and includeLast false, only indexes 0 to 2 are scanned, so at most 3 are
    // found whatever is wanted.
    const int32_t scan = includeLast ? m_count : m_count - 1;
    int32_t found = 0;
    for (int32_t i = 0; i < scan && found < limit; ++i) {
        BackgroundThread& worker = *m_workers[i];
        if (!worker.isIdle())
            continue;
        // Without an output array the idle workers are only counted; none is claimed, so the
        // number may be out of date once the lock is released.
        if (out) {
            worker.claim();
            out[found] = &worker;
        }
        ++found;
    }
    return found;
}

} // namespace vyr
