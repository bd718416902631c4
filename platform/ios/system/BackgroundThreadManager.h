#pragma once

// The pool of background workers of the platform globals: one worker per
// CPU up to 16, made once; none with a single CPU, where all work runs on
// the calling thread.

#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/ios/system/BackgroundThread.h"
#include "player/core/player/BackgroundWorkerPool.h"

namespace vyr {

class BackgroundThreadManager final : public coreplayer::BackgroundWorkerPool {
public:
    BackgroundThreadManager();
    ~BackgroundThreadManager() override;
    BackgroundThreadManager(const BackgroundThreadManager&) = delete;
    BackgroundThreadManager& operator=(const BackgroundThreadManager&) = delete;

    int32_t acquireIdleThreads(int32_t wanted, coreplayer::BackgroundWorker** out, bool includeLast) override;

    bool disabled() const { return m_disabled; }
    // The workers made; with the pool disabled, the CPU count.
    int32_t count() const { return m_count; }

private:
    bool m_disabled = true;
    std::unique_ptr<BackgroundThread> m_workers[kMaxWorkers];
    int32_t m_count = 0;
    std::mutex m_claimLock;
};

} // namespace vyr
