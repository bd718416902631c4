#pragma once

// The player's shader jobs: a queue in start order and up to 16 worker
// threads, one per processor, each computing its own band of every queued
// job's rows. The player's tick completes the head job once every worker
// has done its band, so jobs complete in start order; a synchronous start
// waits for every worker and completes the whole queue without events.
// The queue and the workers' busy flags change only under the lock.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "player/render/raster/shader/ShaderService.h"

namespace host {
class TSafeThread;
}

namespace coreplayer {
class CorePlayer;
}

namespace coreplayer::api {

class ShaderJobObject;
class ShaderJobWorker;

class ShaderJobManager final : public ShaderJobQueue {
public:
    static constexpr int32_t kMaxWorkers = 16;

    struct Band {
        int32_t begin;
        int32_t end;
    };

    explicit ShaderJobManager(int32_t workerCount);
    // Empties the queue and ends the threads, then lets the jobs go.
    ~ShaderJobManager() override;

    // The player's manager, made with min(processor count, 16) workers the
    // first time.
    static ShaderJobManager& of(CorePlayer& player);
    // The rows worker k of n computes of a job of the height.
    static Band band(int32_t worker, int32_t height, int32_t workers);

    int32_t workerCount() const { return m_workerCount; }
    const host::TSafeThread& workerThread(int32_t index) const;

    void addJob(ShaderJobObject* job);
    // The finished jobs at the head of the queue complete with their event;
    // the first unfinished one wakes the workers.
    void poll() override;
    // Until every worker has computed its band of every queued job.
    void waitIdle();
    // waitIdle, then every queued job completes without an event.
    void waitAll();

private:
    friend class ShaderJobWorker;

    // Under the lock: the first job in queue order the worker has not done;
    // none marks the worker idle.
    ShaderJobObject* nextJobFor(ShaderJobWorker& worker);
    // Under the lock: every idle worker gets a turn at the queue.
    void wakeWorkers();
    // Unlinks the head job and completes it; false with an empty queue.
    bool completeHead(bool dispatch);
    bool anyBusy() const;

    std::recursive_mutex m_lock;
    // Signalled when a worker has work, goes idle or must stop.
    std::condition_variable_any m_changed;
    ShaderJobObject* m_head = nullptr;
    int32_t m_workerCount;
    uint32_t m_allDone;
    std::array<std::unique_ptr<ShaderJobWorker>, kMaxWorkers> m_workers;
};

} // namespace coreplayer::api
