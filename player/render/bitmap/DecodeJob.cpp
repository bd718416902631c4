/*
 * Carries one core's decode through three steps: the constructor starts the builder, run decodes
 * on the worker, and complete or cancel finishes it. The core's decode mutex and flags are the
 * meeting point, so that cancel can wait for a worker in mid-decode.
 */
#include "player/render/bitmap/DecodeJob.h"

#include "player/core/util/ScopedLock.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "vm/gc/AbortUnwindObject.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/HeapEntryFrame.h"

namespace coreplayer {

namespace {

// Known to the worker's heap entry frame while the decode runs: an
// out-of-memory abort leaves the decode by long jump, and whoever waits for
// the core must still wake.
class RunningDecode : public TVgc::AbortUnwindObject {
public:
    explicit RunningDecode(SBitmapCore& core) : m_core(core), m_frame(currentEntryFrame())
    {
        // Without a heap or an entry frame there is nothing to register with, and the destructor
        // skips the same step.
        if (m_frame)
            m_frame->trackLock(this);
    }
    ~RunningDecode() override
    {
        if (m_frame)
            m_frame->forgetLock(this);
    }
    void unwind() override { m_core.signalDecodeDone(); }

private:
    static TVgc::HeapEntryFrame* currentEntryFrame()
    {
        TVgc::GCHeap* heap = TVgc::GCHeap::instance();
        return heap ? heap->currentFrame() : nullptr;
    }

    SBitmapCore& m_core;
    TVgc::HeapEntryFrame* m_frame;
};

} // namespace

DecodeJob::DecodeJob(SBitmapCore& core, BitmapDecodeHost& host, BitmapCharacterMovie* movie, DecodeJobClient* client)
    : m_builder(core, host, movie), m_client(client)
{
    startBits(m_builder, false);
}

void DecodeJob::run()
{
    SBitmapCore& core = m_builder.core;
    {
        // Running is set before the cancelled test, while cancel stores its flag before looking at
        // running. Whichever takes the mutex first, either the decode is skipped or cancel sees it
        // running and waits.
        ScopedLock hold(core.decodeMutex());
        core.setDecodeRunning(true);
    }
    if (!cancelled()) {
        RunningDecode running(core);
        decodeBits(m_builder);
    }
    core.signalDecodeDone();
}

void DecodeJob::complete()
{
    // cancel calls finishBits itself, so a cancelled job must not do it again here.
    if (cancelled())
        return;
    finishBits(m_builder);
    if (m_client)
        m_client->bitmapReady();
}

void DecodeJob::cancel()
{
    m_cancelled.store(true, std::memory_order_release);
    SBitmapCore& core = m_builder.core;
    {
        ScopedLock hold(core.decodeMutex());
        while (core.decodeRunning())
            core.decodeMutex().wait();
    }
    finishBits(m_builder);
    m_client = nullptr;
}

void DecodeJob::doneSignal()
{
    m_builder.core.signalDecodeDone();
}

DecodeJob* startBackgroundDecode(SBitmapCore& core, BitmapDecodeHost& host, BitmapCharacterMovie* movie,
                                 BackgroundExecutor& executor, DecodeJobClient* client)
{
    {
        // Test and set share one lock, so two callers cannot both find the core unqueued.
        ScopedLock hold(core.decodeMutex());
        if (core.decodeQueued())
            return nullptr;
        core.setDecodeQueued(true);
    }
    auto* job = new DecodeJob(core, host, movie, client);
    executor.submit(job);
    return job;
}

} // namespace coreplayer
