#pragma once

#include "host/audioqueue/AudioQueue.h"
#include "host/audioqueue/AudioSink.h"

#include <cstdint>
#include <vector>

namespace hosttest {

// A sink the test advances by hand: nothing is pulled until it says so.
class ManualAudioSink : public host::AudioSink {
public:
    struct Counts {
        int32_t starts = 0;
        int32_t stops = 0;
        host::AudioQueueStatus nextStart = host::kAudioQueueOk;
    };

    explicit ManualAudioSink(Counts* counts) : m_counts(counts) {}

    host::AudioQueueStatus start(host::AudioQueue&) override
    {
        ++m_counts->starts;
        return m_counts->nextStart;
    }
    void stop() override { ++m_counts->stops; }

private:
    Counts* m_counts;
};

// Pulls bytes from a queue as a device would, then waits for their callbacks.
inline std::vector<uint8_t> pullFrom(host::AudioQueue& queue, size_t bytes)
{
    std::vector<uint8_t> pulled(bytes);
    queue.pull(pulled.data(), bytes);
    queue.waitForCallbacks();
    return pulled;
}

} // namespace hosttest
