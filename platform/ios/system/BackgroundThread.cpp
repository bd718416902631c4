/*
 * Runs jobs one at a time on a thread of its own, handing them over through atomics and two
 * events. The caller claims the worker, startJob stores the kind and data and sets m_start, the
 * loop runs the job and sets m_done, and waitForJob makes the worker available again. A claimed
 * worker therefore stays taken until waitForJob has run, even when its job ended long before.
 */
#include "platform/ios/system/BackgroundThread.h"

#include "player/render/raster/RasterContext.h"

namespace vyr {

BackgroundThread::BackgroundThread() : m_start(this), m_done(this)
{
    m_started = m_thread.start(&BackgroundThread::threadMain, this, 0, "BackgroundThread", nullptr);
}

BackgroundThread::~BackgroundThread()
{
    quit();
    m_thread.stopAndWait(kStopWaitMs);
}

void BackgroundThread::quit()
{
    // The flag goes before the event, so that the thread this wakes finds it set.
    m_quit.store(true, std::memory_order_release);
    m_start.set();
}

bool BackgroundThread::isIdle() const
{
    return m_started && m_available.load(std::memory_order_acquire) && !m_busy.load(std::memory_order_acquire);
}

void BackgroundThread::claim()
{
    m_available.store(false, std::memory_order_release);
    // Raised here and not only in the loop: a waitForJob that comes before the thread has woken
    // must still see a job under way.
    m_busy.store(true, std::memory_order_release);
}

void BackgroundThread::startJob(int32_t kind, void* data)
{
    m_kind.store(kind, std::memory_order_relaxed);
    m_data.store(data, std::memory_order_relaxed);
    // Reset before the start, or a quick job could set m_done first and have its signal wiped.
    m_done.reset();
    m_start.set();
}

void BackgroundThread::waitForJob()
{
    // m_busy decides and the event only shortens the wait. The 100 ms slices let the caller notice
    // a thread that ended without reporting.
    while (m_busy.load(std::memory_order_acquire) && m_thread.isRunning())
        m_done.wait(kWaitSliceMs);
    m_available.store(true, std::memory_order_release);
}

void BackgroundThread::threadMain(host::TSafeThread&, void* self)
{
    static_cast<BackgroundThread*>(self)->runJobs();
}

void BackgroundThread::runJobs()
{
    if (m_thread.isStopRequested())
        return;
    while (!m_quit.load(std::memory_order_acquire)) {
        m_start.wait(PlatformEvent::kWaitForever);
        m_busy.store(true, std::memory_order_release);
        // quit() sets the same event as a job does, so a wake-up may bring no job.
        if (!m_quit.load(std::memory_order_acquire))
            runJob();
        m_busy.store(false, std::memory_order_release);
        m_done.set();
        if (m_thread.isStopRequested())
            break;
    }
}

// Kinds without work here (texture bands, worker jobs) are reported done like kJobNone until the code that starts them
// exists.
void BackgroundThread::runJob()
{
    void* data = m_data.load(std::memory_order_relaxed);
    switch (m_kind.load(std::memory_order_relaxed)) {
    case coreplayer::kJobRenderRuns:
        static_cast<coreplayer::RasterContext*>(data)->renderBand();
        break;
    case coreplayer::kJobFilterBand:
    case coreplayer::kJobColorTransformBand:
    case coreplayer::kJobPixelCopyBand:
    case coreplayer::kJobYuvRows:
    case coreplayer::kJobAtfIndexStream:
    case coreplayer::kJobCompressionPart:
    case coreplayer::kJobAtfPackRows:
        static_cast<const coreplayer::RowBandRecord*>(data)->run();
        break;
    default:
        break;
    }
}

} // namespace vyr
