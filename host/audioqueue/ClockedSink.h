#pragma once

#include "host/audioqueue/AudioSink.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace host {

// A sink that pulls the queue at the format's rate on the host clock, on a
// thread of its own, and hands each pulled piece to its subclass.
class ClockedSink : public AudioSink {
public:
    ~ClockedSink() override;

    AudioQueueStatus start(AudioQueue& queue) override;
    void stop() override;

protected:
    // False stops the pulling (the piece could not be kept).
    virtual bool consume(const uint8_t* bytes, size_t count) = 0;

private:
    void run(AudioQueue* queue);

    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
};

// The sink of headless runs: the audio is timed and dropped.
class NullAudioSink : public ClockedSink {
protected:
    bool consume(const uint8_t*, size_t) override { return true; }
};

} // namespace host
