#pragma once

// One thread of the player's shader jobs: it sleeps until its manager has
// work, then computes its band of each queued job it has not done, four
// lanes at a time and the last one to three columns with as many lanes.

#include <atomic>
#include <cstdint>

#include "host/thread/TSafeThread.h"

namespace coreplayer::api {

class ShaderJobManager;
class ShaderJobObject;

class ShaderJobWorker {
public:
    // Within the 15 characters a Linux thread name holds.
    static constexpr const char* kThreadName = "ShaderJobWorker";

    ShaderJobWorker(ShaderJobManager& manager, int32_t index);

    // Under the manager's lock: a thread that does not run is started; one
    // that cannot start computes its share on the calling thread instead.
    void wake();
    // The manager's shutdown: the thread ends once its band in hand is done.
    void stop();

    const host::TSafeThread& thread() const { return m_thread; }

private:
    friend class ShaderJobManager;

    static void run(host::TSafeThread& thread, void* self);
    void workThroughQueue();
    void computeBand(ShaderJobObject& job) const;

    ShaderJobManager& m_manager;
    const int32_t m_index;
    // Under the manager's lock.
    bool m_busy = false;
    bool m_workSet = false;
    std::atomic<bool> m_stop{false};
    host::TSafeThread m_thread{0};
};

} // namespace coreplayer::api
