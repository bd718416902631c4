/*
 * Divides rows evenly between idle workers and the calling thread, then waits for the workers.
 */
#include "player/render/surface/SurfaceRowBands.h"

#include <algorithm>

#include "player/render/bitmap/CpuCount.h"

namespace coreplayer {

void runInRowBands(BackgroundJobKind kind, int32_t rows, RowBandJob job, void* data)
{
    BackgroundWorkerPool* pool = BackgroundWorkerPool::current();
    // Limited to rows - 1 so that no band is empty.
    const int32_t wanted = std::min({getCpuCount(), BackgroundWorkerPool::kMaxWorkers - 1, rows - 1});
    BackgroundWorker* workers[BackgroundWorkerPool::kMaxWorkers];
    const int32_t count = pool && wanted > 0 ? pool->acquireIdleThreads(wanted, workers, false) : 0;
    const int32_t height = rows / (count + 1);
    RowBandRecord bands[BackgroundWorkerPool::kMaxWorkers];
    for (int32_t i = 0; i < count; ++i) {
        bands[i] = RowBandRecord{job, data, i * height, height};
        workers[i]->startJob(kind, &bands[i]);
    }
    // The caller also takes the remainder: 10 rows and 3 workers give bands of 2, 2, 2 and 4.
    job(data, count * height, rows - count * height);
    // The workers use records on this stack frame, so it must outlive their jobs.
    for (int32_t i = 0; i < count; ++i)
        workers[i]->waitForJob();
}

} // namespace coreplayer
