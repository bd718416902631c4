#pragma once

// One worker of the pool: a thread that waits for a job, runs it by its
// kind and reports it done.

#include <atomic>
#include <cstdint>

#include "host/thread/TSafeThread.h"
#include "platform/ios/system/PlatformEvent.h"
#include "player/core/player/BackgroundWorkerPool.h"

namespace vyr {

class BackgroundThread final : public coreplayer::BackgroundWorker {
public:
    static constexpr int32_t kThreadTag = 98;
    static constexpr uint32_t kWaitSliceMs = 100;
    static constexpr uint32_t kStopWaitMs = 2000;

    BackgroundThread();
    ~BackgroundThread();
    BackgroundThread(const BackgroundThread&) = delete;
    BackgroundThread& operator=(const BackgroundThread&) = delete;

    void startJob(int32_t kind, void* data) override;
    void waitForJob() override;

    // The pool's claim, under its lock: an available idle worker is taken.
    bool isIdle() const;
    void claim();
    // Asks the thread to end after its current job; the destructor waits.
    void quit();
    bool threadRuns() const { return m_thread.isRunning(); }

private:
    static void threadMain(host::TSafeThread& thread, void* self);
    void runJobs();
    void runJob();

    std::atomic<int32_t> m_kind{0};
    std::atomic<void*> m_data{nullptr};
    std::atomic<bool> m_quit{false};
    PlatformEvent m_start;
    PlatformEvent m_done;
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_available{true};
    // A worker whose thread could not be made is never claimed.
    bool m_started = false;
    // Last, so that it goes first: its destructor waits for the thread's
    // end, and the thread uses everything above until then.
    host::TSafeThread m_thread{kThreadTag};
};

} // namespace vyr
