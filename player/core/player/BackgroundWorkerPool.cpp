/*
 * Holds one process-wide pool pointer; release store and acquire load let a thread that sees a
 * pool see its prior setup too.
 */
#include "player/core/player/BackgroundWorkerPool.h"

#include <atomic>

namespace coreplayer {

namespace {
std::atomic<BackgroundWorkerPool*> g_pool{nullptr};
}

BackgroundWorkerPool* BackgroundWorkerPool::current()
{
    return g_pool.load(std::memory_order_acquire);
}

void BackgroundWorkerPool::install(BackgroundWorkerPool* pool)
{
    g_pool.store(pool, std::memory_order_release);
}

} // namespace coreplayer
