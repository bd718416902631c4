// Banded painting: a large pass is split into whole pixel rows painted at
// the same time by idle background workers, each band through its own
// context, allocators and copies of the fills.

#include <algorithm>

#include "player/core/player/BackgroundWorkerPool.h"
#include "player/render/bitmap/CpuCount.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"

namespace coreplayer {

namespace {

// Up to 240 x 240 pixels the workers' wake-ups and the waits for them cost
// about as much processor time as the painting they share, and a frame of
// that size is painted within a fraction of a millisecond by one thread
// (bench_banded_paint); such a pass stays on the calling thread.
constexpr int64_t kMinBandedPixels = 240 * 240;
constexpr int32_t kMinRowsPerCpu = 8;

} // namespace

RasterContext* RasterContext::bandContext(int32_t index)
{
    if (!m_bandContexts[index]) {
        m_bandContexts[index] = new RasterContext();
        m_bandContexts[index]->m_bandIndex = index;
    }
    return m_bandContexts[index];
}

void RasterContext::setBandRows(int32_t firstY, int32_t bandFirstY, int32_t endY)
{
    m_bandRows[0] = firstY;
    m_bandRows[1] = bandFirstY;
    m_bandRows[2] = endY;
}

void RasterContext::copyForBand(const RasterContext& main)
{
    m_factor = main.m_factor;
    m_row = main.m_row;
    m_depthCounter = main.m_depthCounter;
    m_hasEdges = main.m_hasEdges;
    m_nothingToPaint = main.m_nothingToPaint;
    m_topLevelAlphaErase = main.m_topLevelAlphaErase;
    m_linearLight = main.m_linearLight;
    m_surface = main.m_surface;
    m_clip = main.m_clip;
    m_bounds = main.m_bounds;
    m_buckets = main.m_buckets;
    m_bucketCapacity = main.m_bucketCapacity;
    m_bucketCount = main.m_bucketCount;
    m_swfVersion = main.m_swfVersion;
    m_renderFlags = main.m_renderFlags;
    m_floatEdges = main.m_floatEdges;
    m_fillHead = m_fillTail = nullptr;
    m_activeEdges = nullptr;
    m_runHead = m_runCursor = nullptr;
    std::fill_n(m_classCounts, 3, 0);
    m_rowShift = 0;
}

// Answers the number of bands handed to workers; the caller paints from
// top + that many band heights to the bottom.
int32_t RasterContext::paintBands(int32_t top, int32_t bottom, int32_t left, int32_t right)
{
    const int32_t cpus = getCpuCount();
    const int64_t pixels = int64_t((right - left) / m_factor) * ((bottom - top) / m_factor);
    if (!m_allowsBackgroundWork || bottom - top < kMinRowsPerCpu * cpus || pixels <= kMinBandedPixels)
        return 0;
    BackgroundWorkerPool* pool = BackgroundWorkerPool::current();
    if (!pool)
        return 0;
    BackgroundWorker* workers[BackgroundWorkerPool::kMaxWorkers];
    const int32_t count = pool->acquireIdleThreads(kMaxBands, workers, false);
    if (count == 0)
        return 0;
    const int32_t height = (bottom - top) / (m_factor * (count + 1)) * m_factor;
    for (int32_t i = 0; i < count; ++i) {
        RasterContext* band = bandContext(i);
        band->copyForBand(*this);
        const int32_t first = top + i * height;
        band->setBandRows(top, first, first + height);
        workers[i]->startJob(kJobRenderRuns, band);
    }
    m_paintingBands = true;
    renderRuns(top, top + count * height, bottom);
    for (int32_t i = 0; i < count; ++i)
        workers[i]->waitForJob();
    m_paintingBands = false;
    return count;
}

void RasterContext::resetPassAllocators()
{
    m_edgeAllocator.reset();
    if (m_runAllocator)
        m_runAllocator->reset();
    for (int32_t i = 0; i < m_lastBandCount; ++i) {
        m_bandContexts[i]->m_edgeAllocator.reset();
        m_bandContexts[i]->m_tempAlloc.reset();
        if (m_bandContexts[i]->m_runAllocator)
            m_bandContexts[i]->m_runAllocator->reset();
    }
}

} // namespace coreplayer
