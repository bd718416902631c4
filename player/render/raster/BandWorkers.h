#pragma once

// The background workers that paint bands: up to 15 threads made on first
// use and kept for the process. A painter claims the idle ones it can get,
// never waiting for one to become idle, starts a job on each and waits for
// all of them before it touches what the jobs used.

#include <pthread.h>

#include <cstdint>

namespace coreplayer {

class BandWorker {
public:
    using Job = void (*)(void* data);

    void startJob(Job job, void* data);
    // Blocks until the job has run; the worker is idle again afterwards.
    void waitForJob();

private:
    friend class BandWorkers;
    static void* threadMain(void* self);
    void runJobs();

    pthread_t m_thread{};
    pthread_mutex_t m_lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t m_changed = PTHREAD_COND_INITIALIZER;
    Job m_job = nullptr;
    void* m_data = nullptr;
    bool m_started = false;
    bool m_claimed = false;
    bool m_busy = false;
    bool m_stop = false;
};

class BandWorkers {
public:
    static constexpr int32_t kMaxWorkers = 15;

    static BandWorkers& shared();
    ~BandWorkers();

    // Claims up to wanted idle workers into out; answers how many.
    int32_t acquireIdle(int32_t wanted, BandWorker** out);
    // Gives claimed workers back once their jobs were waited for.
    void release(BandWorker** workers, int32_t count);

private:
    BandWorkers() = default;
    bool ensureStarted(BandWorker& worker);

    pthread_mutex_t m_lock = PTHREAD_MUTEX_INITIALIZER;
    BandWorker m_workers[kMaxWorkers];
};

} // namespace coreplayer
