/*
 * Repeats feed passes on a thread of its own until a stop is requested. wake() sets a flag under
 * the wake lock, so a wake that comes during a pass is still seen by the wait after it.
 */
#include "player/net/stream/StreamDecodeThread.h"

#include <chrono>

#include "player/net/stream/StreamFeeder.h"

namespace coreplayer {

bool StreamDecodeThread::start()
{
    if (m_thread.isRunning())
        return true;
    return m_thread.start(&threadMain, this, 0, kName, m_registry);
}

void StreamDecodeThread::wake()
{
    {
        std::lock_guard<std::mutex> hold(m_wakeLock);
        m_woken = true;
    }
    m_wakeEvent.notify_one();
}

bool StreamDecodeThread::stop()
{
    if (!m_thread.isRunning())
        return true;
    // The request must precede the wake, so that the woken loop finds it and ends.
    m_thread.requestStop();
    wake();
    return m_thread.stopAndWait(kStopWaitMs);
}

void StreamDecodeThread::threadMain(host::TSafeThread& thread, void* self)
{
    static_cast<StreamDecodeThread*>(self)->run(thread);
}

void StreamDecodeThread::run(host::TSafeThread& thread)
{
    while (!thread.isStopRequested()) {
        {
            std::lock_guard<std::mutex> hold(m_mediaLock);
            m_feeder.feedPass();
        }
        std::unique_lock<std::mutex> hold(m_wakeLock);
        m_wakeEvent.wait_for(hold, std::chrono::milliseconds(kPassWaitMs),
                             [&] { return m_woken || thread.isStopRequested(); });
        // Several wakes during one pass are answered by a single further pass.
        m_woken = false;
    }
}

} // namespace coreplayer
