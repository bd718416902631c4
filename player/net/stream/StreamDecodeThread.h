#pragma once

// The decode thread of a playing stream with an open pipeline: it runs the
// feeder's pass under the stream's media lock, then waits for a producer's
// wake or at most 15 ms with no lock held, so a refused push is offered
// again soon without the thread ever spinning.

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "host/thread/TSafeThread.h"

namespace coreplayer {

class StreamFeeder;

class StreamDecodeThread {
public:
    static constexpr int32_t kThreadKind = 26;
    static constexpr uint32_t kPassWaitMs = 15;
    static constexpr uint32_t kStopWaitMs = 100000;
    // The registry keeps the whole name; the system gets its first 15 bytes.
    static constexpr const char* kName = "NetStreamDataFeeder";

    // mediaLock: the stream's, which the pump and every change of the
    // channels the feeder reads take too.
    StreamDecodeThread(std::mutex& mediaLock, StreamFeeder& feeder, host::ThreadRegistry* registry)
        : m_mediaLock(mediaLock), m_feeder(feeder), m_registry(registry)
    {
    }
    ~StreamDecodeThread() { stop(); }
    StreamDecodeThread(const StreamDecodeThread&) = delete;
    StreamDecodeThread& operator=(const StreamDecodeThread&) = delete;

    // Nothing when it runs; false when no thread could be had.
    bool start();
    // The queues changed: the next pass starts now.
    void wake();
    // True when the thread has ended within the wait.
    bool stop();
    bool running() const { return m_thread.isRunning(); }
    const host::TSafeThread& thread() const { return m_thread; }

private:
    static void threadMain(host::TSafeThread& thread, void* self);
    void run(host::TSafeThread& thread);

    std::mutex& m_mediaLock;
    StreamFeeder& m_feeder;
    host::ThreadRegistry* m_registry;
    std::mutex m_wakeLock;
    std::condition_variable m_wakeEvent;
    bool m_woken = false;
    host::TSafeThread m_thread{kThreadKind};
};

} // namespace coreplayer
