/*
 * Shares each queued shader job out among all workers and completes it once their bands are in.
 * addJob appends a job and wakes the workers, which pull work through nextJobFor and set one bit
 * each in the job's done mask; poll or waitAll then takes jobs off the head. One recursive lock
 * guards the queue links and busy flags, and it is let go before a job completes.
 */
#include "api/filters/shader/ShaderJobManager.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <limits>
#include <utility>

#include "api/filters/shader/ShaderJobObject.h"
#include "api/filters/shader/ShaderJobWorker.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/render/bitmap/CpuCount.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/TryFrame.h"

namespace coreplayer::api {

// No thread starts here; that happens at a worker's first wake. The mask has one bit per worker,
// so 4 workers give (1 << 4) - 1 = 15. It uses the clamped count, which is declared, and so
// initialised, before it.
ShaderJobManager::ShaderJobManager(int32_t workerCount)
    : m_workerCount(std::clamp(workerCount, 1, kMaxWorkers)),
      m_allDone((1u << m_workerCount) - 1)
{
    for (int32_t i = 0; i < m_workerCount; ++i)
        m_workers[size_t(i)] = std::make_unique<ShaderJobWorker>(*this, i);
}

ShaderJobManager::~ShaderJobManager()
{
    ShaderJobObject* jobs = nullptr;
    {
        const std::lock_guard<std::recursive_mutex> hold(m_lock);
        jobs = std::exchange(m_head, nullptr);
        for (int32_t i = 0; i < m_workerCount; ++i)
            m_workers[size_t(i)]->stop();
        m_changed.notify_all();
    }
    // Done outside the lock, since a waiting worker must take the lock again to see its stop flag
    // and return.
    for (int32_t i = 0; i < m_workerCount; ++i)
        m_workers[size_t(i)]->m_thread.stopAndWait(uint32_t(std::numeric_limits<int32_t>::max()));
    // No thread reads the jobs any more.
    while (ShaderJobObject* job = jobs) {
        // The link is read before the hold goes, as the hold may be all that keeps the job alive.
        jobs = std::exchange(job->m_next, nullptr);
        job->releaseOutput();
        job->m_queued.reset();
    }
}

ShaderJobManager& ShaderJobManager::of(CorePlayer& player)
{
    ShaderService& service = player.shaderService();
    if (!service.jobQueue())
        service.setJobQueue(std::make_unique<ShaderJobManager>(std::min(getCpuCount(), kMaxWorkers)));
    // The only queue there is.
    return static_cast<ShaderJobManager&>(*service.jobQueue());
}

ShaderJobManager::Band ShaderJobManager::band(int32_t worker, int32_t height, int32_t workers)
{
    // Each band begins where the one before it ends, the end row excluded: 10 rows over 4 workers
    // give 0-2, 2-5, 5-7 and 7-10.
    return {worker * height / workers, (worker + 1) * height / workers};
}

const host::TSafeThread& ShaderJobManager::workerThread(int32_t index) const
{
    return m_workers[size_t(index)]->thread();
}

void ShaderJobManager::addJob(ShaderJobObject* job)
{
    job->m_queued = std::make_unique<ScriptObjectHold>(job);
    const std::lock_guard<std::recursive_mutex> hold(m_lock);
    job->m_next = nullptr;
    ShaderJobObject** last = &m_head;
    while (*last)
        last = &(*last)->m_next;
    *last = job;
    wakeWorkers();
}

void ShaderJobManager::wakeWorkers()
{
    if (!m_head)
        return;
    for (int32_t i = 0; i < m_workerCount; ++i)
        m_workers[size_t(i)]->wake();
    m_changed.notify_all();
}

ShaderJobObject* ShaderJobManager::nextJobFor(ShaderJobWorker& worker)
{
    const std::lock_guard<std::recursive_mutex> hold(m_lock);
    const uint32_t bit = 1u << worker.m_index;
    for (ShaderJobObject* job = m_head; job; job = job->m_next) {
        if (!(job->doneMask().load(std::memory_order_acquire) & bit))
            return job;
    }
    // Marked idle under the same lock as the scan, so a job added right afterwards finds the
    // worker idle and wakes it.
    worker.m_busy = false;
    m_changed.notify_all();
    return nullptr;
}

bool ShaderJobManager::anyBusy() const
{
    for (int32_t i = 0; i < m_workerCount; ++i) {
        if (m_workers[size_t(i)]->m_busy)
            return true;
    }
    return false;
}

void ShaderJobManager::poll()
{
    for (;;) {
        {
            const std::lock_guard<std::recursive_mutex> hold(m_lock);
            if (!m_head)
                return;
            if (m_head->doneMask().load(std::memory_order_acquire) != m_allDone) {
                wakeWorkers();
                return;
            }
        }
        // Nothing calls in here: what a completion raises (a fixed vector
        // that cannot grow, a byte array refused its length) is reported
        // as uncaught, and the queue goes on.
        ShaderJobObject* head = m_head;
        PlayerVmCore* core = PlayerToplevel::from(head->toplevel())->playerCore();
        razuvez::TryFrame frame;
        frame.enter(core);
        if (setjmp(frame.jmpbuf()) == 0) {
            // The job is unlinked before it completes, so after a raise the loop goes on with the
            // next job instead of meeting this one again.
            completeHead(true);
            frame.leave();
            continue;
        }
        razuvez::ExceptionRecord* record = core->currentException();
        frame.resumeInCatch();
        frame.leave();
        core->reportUncaughtError(record, head->toplevel());
    }
}

void ShaderJobManager::waitIdle()
{
    // Call this without holding the lock: the wait gives up one level of a recursive lock, and the
    // workers need it free to go idle.
    std::unique_lock<std::recursive_mutex> lock(m_lock);
    m_changed.wait(lock, [this] { return !anyBusy(); });
}

void ShaderJobManager::waitAll()
{
    waitIdle();
    // A worker goes idle only when it finds no job undone, so the done masks need no check here.
    while (completeHead(false)) {
    }
}

bool ShaderJobManager::completeHead(bool dispatch)
{
    ShaderJobObject* job = nullptr;
    {
        const std::lock_guard<std::recursive_mutex> hold(m_lock);
        job = m_head;
        if (!job)
            return false;
        m_head = std::exchange(job->m_next, nullptr);
    }
    // The job stays alive on this stack while it completes; its hold goes
    // first so that nothing its completion raises can keep it for ever.
    job->m_queued.reset();
    job->complete(dispatch);
    return true;
}

} // namespace coreplayer::api
