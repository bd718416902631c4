// The round trip of the shell's worker pool: four empty jobs claimed,
// started and waited for, against a pool of std::threads that wait on a
// condition variable each, doing the same in the same program (goal: at
// most 1.5 times its time).

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "platform/ios/system/BackgroundThreadManager.h"
#include "player/core/player/BackgroundWorkerPool.h"
#include "player/render/bitmap/CpuCount.h"

namespace {

// Both benchmarks ask for this many workers per iteration. The yardstick pool holds one more, so a
// full claim there leaves one worker idle.
constexpr int32_t kJobs = 4;

// One worker of the yardstick: a thread waiting for a job count to move.
class YardstickWorker {
public:
    YardstickWorker() : m_thread([this] { run(); }) {}
    ~YardstickWorker()
    {
        {
            // The flag changes under the lock so that the worker can't test its predicate, miss
            // the change and then sleep through the notification, which would leave join() waiting
            // forever.
            std::lock_guard<std::mutex> hold(m_lock);
            m_quit = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    // A job is only a difference between two counters. With m_started at 2 and m_done at 0 the
    // worker makes two passes without sleeping, and waitForJob returns once both read 2.
    void startJob()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            ++m_started;
        }
        m_changed.notify_all();
    }

    void waitForJob()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait(hold, [this] { return m_done == m_started; });
    }

private:
    // The lock is held except while waiting, and raising m_done is the whole job. Quitting is
    // tested before pending work, so a job not yet picked up is dropped on destruction; wait for
    // jobs first.
    void run()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        for (;;) {
            m_changed.wait(hold, [this] { return m_quit || m_done != m_started; });
            if (m_quit)
                return;
            ++m_done;
            // The worker and a caller in waitForJob sleep on the same condition variable, hence
            // notify_all throughout: a single wake-up could go to the thread whose predicate is
            // still false.
            m_changed.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    uint64_t m_started = 0;
    uint64_t m_done = 0;
    bool m_quit = false;
    // Declared last so that it is constructed last: run() uses the lock, the condition and the
    // counters as soon as the thread starts.
    std::thread m_thread;
};

// The yardstick's claim: a lock and a busy flag per worker.
class YardstickPool {
public:
    // Fills out from index 0 and returns how many were claimed, which is fewer than wanted when
    // too few are free. With five free workers and four wanted, the scan claims indices 0 to 3 and
    // stops.
    int32_t acquire(int32_t wanted, YardstickWorker** out)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        int32_t found = 0;
        for (size_t i = 0; i < m_workers.size() && found < wanted; ++i) {
            if (m_claimed[i])
                continue;
            m_claimed[i] = true;
            out[found++] = m_workers[i].get();
        }
        return found;
    }

    void release(YardstickWorker** workers, int32_t count)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (int32_t k = 0; k < count; ++k) {
            for (size_t i = 0; i < m_workers.size(); ++i) {
                if (m_workers[i].get() == workers[k])
                    m_claimed[i] = false;
            }
        }
    }

    explicit YardstickPool(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            m_workers.push_back(std::make_unique<YardstickWorker>());
        // Runs parallel to m_workers, index for index, so both must keep the same length.
        m_claimed.assign(size_t(count), false);
    }

private:
    std::mutex m_lock;
    std::vector<std::unique_ptr<YardstickWorker>> m_workers;
    std::vector<bool> m_claimed;
};

void BM_PoolFourEmptyJobs(benchmark::State& state)
{
    coreplayer::overrideCpuCount(kJobs + 1);
    vyr::BackgroundThreadManager pool;
    // The override is in force only while the pool is constructed.
    coreplayer::overrideCpuCount(0);
    coreplayer::BackgroundWorker* workers[coreplayer::BackgroundWorkerPool::kMaxWorkers];
    for (auto _ : state) {
        // No explicit release follows in this loop; workers that stayed claimed would show up as a
        // short count in a later round.
        const int32_t count = pool.acquireIdleThreads(kJobs, workers, false);
        for (int32_t i = 0; i < count; ++i)
            workers[i]->startJob(coreplayer::kJobNone, nullptr);
        for (int32_t i = 0; i < count; ++i)
            workers[i]->waitForJob();
        if (count != kJobs)
            state.SkipWithError("the pool handed out fewer workers");
    }
}

void BM_YardstickFourEmptyJobs(benchmark::State& state)
{
    YardstickPool pool(kJobs + 1);
    YardstickWorker* workers[kJobs];
    for (auto _ : state) {
        const int32_t count = pool.acquire(kJobs, workers);
        // All jobs are started before the first wait, so they can overlap; waiting inside this
        // loop would run them one after another.
        for (int32_t i = 0; i < count; ++i)
            workers[i]->startJob();
        for (int32_t i = 0; i < count; ++i)
            workers[i]->waitForJob();
        pool.release(workers, count);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::registerPair("BM_PoolFourEmptyJobs", BM_PoolFourEmptyJobs, "BM_YardstickFourEmptyJobs",
                        BM_YardstickFourEmptyJobs, 0);
    bench::runWithRatios({"Pool", "Yardstick",
                          "latency of four empty jobs against std::thread and condition variables (goal <= 1.5)",
                          false, 30, nullptr});
    benchmark::Shutdown();
    return 0;
}
