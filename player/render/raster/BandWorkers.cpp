/*
 * Hands jobs to long-lived pthreads and lets the caller wait for them. A painter calls
 * acquireIdle, startJob, waitForJob and release in that order. The pool's lock guards the claims
 * and thread creation, while each worker's own lock guards its job, busy and stop fields.
 */
#include "player/render/raster/BandWorkers.h"

#include <algorithm>

namespace coreplayer {

void BandWorker::startJob(Job job, void* data)
{
    pthread_mutex_lock(&m_lock);
    m_job = job;
    m_data = data;
    m_busy = true;
    // The thread and the waiting painter share this condition, so both test their own state in a
    // loop after waking.
    pthread_cond_broadcast(&m_changed);
    pthread_mutex_unlock(&m_lock);
}

void BandWorker::waitForJob()
{
    pthread_mutex_lock(&m_lock);
    while (m_busy)
        pthread_cond_wait(&m_changed, &m_lock);
    pthread_mutex_unlock(&m_lock);
}

void* BandWorker::threadMain(void* self)
{
    static_cast<BandWorker*>(self)->runJobs();
    return nullptr;
}

void BandWorker::runJobs()
{
    pthread_mutex_lock(&m_lock);
    for (;;) {
        while (!m_busy && !m_stop)
            pthread_cond_wait(&m_changed, &m_lock);
        // Stop wins over a job not yet begun, so no painter may still be waiting when the pool
        // goes.
        if (m_stop)
            break;
        const Job job = m_job;
        void* data = m_data;
        // The job runs unlocked on copies of its fields; m_busy stays true until it returns.
        pthread_mutex_unlock(&m_lock);
        job(data);
        pthread_mutex_lock(&m_lock);
        m_busy = false;
        pthread_cond_broadcast(&m_changed);
    }
    pthread_mutex_unlock(&m_lock);
}

BandWorkers& BandWorkers::shared()
{
    static BandWorkers workers;
    return workers;
}

BandWorkers::~BandWorkers()
{
    for (BandWorker& worker : m_workers) {
        if (!worker.m_started)
            continue;
        pthread_mutex_lock(&worker.m_lock);
        worker.m_stop = true;
        pthread_cond_broadcast(&worker.m_changed);
        pthread_mutex_unlock(&worker.m_lock);
        // Joined after unlocking, because the thread needs the lock to see m_stop.
        pthread_join(worker.m_thread, nullptr);
    }
}

// A worker whose thread cannot be made is not claimed: the band it would
// have painted goes to the caller.
bool BandWorkers::ensureStarted(BandWorker& worker)
{
    if (!worker.m_started)
        worker.m_started = pthread_create(&worker.m_thread, nullptr, BandWorker::threadMain, &worker) == 0;
    return worker.m_started;
}

// out needs room for the smaller of wanted and kMaxWorkers.
int32_t BandWorkers::acquireIdle(int32_t wanted, BandWorker** out)
{
    int32_t count = 0;
    pthread_mutex_lock(&m_lock);
    for (BandWorker& worker : m_workers) {
        if (count >= std::min(wanted, kMaxWorkers))
            break;
        if (worker.m_claimed || !ensureStarted(worker))
            continue;
        worker.m_claimed = true;
        out[count++] = &worker;
    }
    pthread_mutex_unlock(&m_lock);
    return count;
}

void BandWorkers::release(BandWorker** workers, int32_t count)
{
    pthread_mutex_lock(&m_lock);
    for (int32_t i = 0; i < count; ++i)
        workers[i]->m_claimed = false;
    pthread_mutex_unlock(&m_lock);
}

} // namespace coreplayer
