#include "player/render/surface/SurfaceRowBands.h"

#include <algorithm>

#include "player/render/bitmap/CpuCount.h"
#include "player/render/raster/BandWorkers.h"

namespace coreplayer {

namespace {

struct RowBand {
    RowBandJob job;
    void* data;
    int32_t firstRow;
    int32_t rowCount;
};

void runRowBand(void* band)
{
    const auto* b = static_cast<const RowBand*>(band);
    b->job(b->data, b->firstRow, b->rowCount);
}

} // namespace

void runInRowBands(int32_t rows, RowBandJob job, void* data)
{
    const int32_t wanted = std::min({getCpuCount(), BandWorkers::kMaxWorkers, rows - 1});
    BandWorker* workers[BandWorkers::kMaxWorkers];
    const int32_t count = wanted > 0 ? BandWorkers::shared().acquireIdle(wanted, workers) : 0;
    const int32_t height = rows / (count + 1);
    RowBand bands[BandWorkers::kMaxWorkers];
    for (int32_t i = 0; i < count; ++i) {
        bands[i] = RowBand{job, data, i * height, height};
        workers[i]->startJob(runRowBand, &bands[i]);
    }
    job(data, count * height, rows - count * height);
    for (int32_t i = 0; i < count; ++i)
        workers[i]->waitForJob();
    if (count > 0)
        BandWorkers::shared().release(workers, count);
}

} // namespace coreplayer
