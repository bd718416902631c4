#pragma once

// The player's way to the platform's pool of background workers, which
// split bitmap, filter and texture work across the processor cores. A
// caller claims idle workers, starts a job on each, does a share of the
// work itself, then waits for every claimed worker. Without a pool all work
// runs on the calling thread.

#include <cstdint>

namespace coreplayer {

// What a worker does with a job's data.
enum BackgroundJobKind : int32_t {
    // Paints a band of scan lines: the data is the band's RasterContext,
    // which holds the band's rows (RasterContext::renderBand).
    kJobRenderRuns = 1,
    // A bitmap filter over a band of destination rows: the data is a
    // RowBandRecord.
    kJobFilterBand = 2,
    // A colour transform and a pixel copy over a band of a surface's rows:
    // the data is a RowBandRecord.
    kJobColorTransformBand = 3,
    kJobPixelCopyBand = 4,
    // Nothing: the worker only reports the job done.
    kJobNone = 5,
    // A band of YUV rows converted into a frame buffer's pixels: the data is
    // a RowBandRecord.
    kJobYuvRows = 6,
    // The index stream of an ATF level's S3TC part, decoded while its
    // endpoint image is: the data is a RowBandRecord.
    kJobAtfIndexStream = 9,
    // Block rows of a texture's compression: the data is a RowBandRecord
    // whose job encodes one part.
    kJobCompressionPart = 10,
    // Block rows of an ATF endpoint or plain image packed into its level:
    // the data is a RowBandRecord.
    kJobAtfPackRows = 11,
};

// Rows [firstRow, firstRow + rowCount) of the work data describes.
using RowBandJob = void (*)(void* data, int32_t firstRow, int32_t rowCount);

struct RowBandRecord {
    RowBandJob job;
    void* data;
    int32_t firstRow;
    int32_t rowCount;

    void run() const { job(data, firstRow, rowCount); }
};

class BackgroundWorker {
public:
    // Hands a claimed worker a job and wakes it.
    virtual void startJob(int32_t kind, void* data) = 0;
    // Waits until the job has run or the worker's thread has ended; the
    // worker is available again afterwards.
    virtual void waitForJob() = 0;

protected:
    ~BackgroundWorker() = default;
};

class BackgroundWorkerPool {
public:
    static constexpr int32_t kMaxWorkers = 16;

    virtual ~BackgroundWorkerPool() = default;

    // Claims up to wanted idle workers into out and answers how many; with a
    // null out only counts those that could be claimed. The last worker is
    // kept back unless includeLast is set.
    virtual int32_t acquireIdleThreads(int32_t wanted, BackgroundWorker** out, bool includeLast) = 0;

    // The pool of the process's platform globals; null when there is none.
    static BackgroundWorkerPool* current();
    // A pool that outlives its use; null removes it.
    static void install(BackgroundWorkerPool* pool);
};

} // namespace coreplayer
