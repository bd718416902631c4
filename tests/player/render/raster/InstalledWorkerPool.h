#pragma once

// The shell's worker pool installed for the rasterizer while the object
// lives, with the given number of workers to hand out: the pool keeps one
// more back, as it does on a device.

#include <memory>

#include "platform/ios/system/BackgroundThreadManager.h"
#include "player/core/player/BackgroundWorkerPool.h"
#include "player/render/bitmap/CpuCount.h"

namespace coreplayer {

class InstalledWorkerPool {
public:
    explicit InstalledWorkerPool(int32_t workers)
    {
        overrideCpuCount(workers + 1);
        m_pool = std::make_unique<vyr::BackgroundThreadManager>();
        overrideCpuCount(0);
        BackgroundWorkerPool::install(m_pool.get());
    }
    ~InstalledWorkerPool() { BackgroundWorkerPool::install(nullptr); }
    InstalledWorkerPool(const InstalledWorkerPool&) = delete;
    InstalledWorkerPool& operator=(const InstalledWorkerPool&) = delete;

private:
    std::unique_ptr<vyr::BackgroundThreadManager> m_pool;
};

} // namespace coreplayer
