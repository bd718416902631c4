#pragma once

#include "host/audioqueue/AudioQueueStatus.h"
#include "host/audioqueue/AudioStreamFormat.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace host {

class AudioSink;

struct AudioQueueBuffer {
    uint8_t* audioData = nullptr;
    uint32_t capacity = 0;
    uint32_t byteSize = 0;
    intptr_t userData = 0;
};

// An output audio queue: buffers enqueued by its client are played in order
// by its sink, and each played buffer goes back to the client through the
// buffer callback, which runs on the queue's own thread. Times are host
// ticks of MachClock.
class AudioQueue {
public:
    using BufferDone = void (*)(void* client, AudioQueue* queue, AudioQueueBuffer* buffer);

    AudioQueue(const AudioStreamFormat& format, BufferDone callback, void* client, std::unique_ptr<AudioSink> sink);
    // Disposes immediately. A callback already running finishes on its own
    // thread: its buffers stay readable, but clients check under their own
    // lock that the queue is still theirs.
    ~AudioQueue();
    AudioQueue(const AudioQueue&) = delete;
    AudioQueue& operator=(const AudioQueue&) = delete;

    const AudioStreamFormat& format() const { return m_format; }

    AudioQueueStatus allocateBuffer(uint32_t capacity, AudioQueueBuffer** buffer);
    // The host time at which the buffer will start, when the queue runs.
    AudioQueueStatus enqueue(AudioQueueBuffer* buffer, std::optional<uint64_t>* startTime);
    // On a running queue, restarts its sink (as after an interruption).
    AudioQueueStatus start();
    // Stops the sink and drops the enqueued buffers without calling back.
    AudioQueueStatus stop();
    bool isRunning() const;
    size_t queuedBuffers() const;
    uint64_t queuedBytes() const;
    float volume() const;
    AudioQueueStatus setVolume(float volume);

    // The sink's side: the next bytes, silence where nothing is enqueued.
    // Buffers played out are handed to the callback thread.
    void pull(uint8_t* destination, size_t bytes);
    // Waits until every played buffer has been called back.
    void waitForCallbacks();

private:
    struct Shared;

public:
    // Outlives its queue: after the queue was disposed, waits for a
    // callback that was still running then. Its owner waits without the
    // lock that callback may be asking for.
    class CallbackDrain {
    public:
        CallbackDrain() = default;
        explicit CallbackDrain(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}
        void wait();

    private:
        std::shared_ptr<Shared> m_shared;
    };
    CallbackDrain callbackDrain() const { return CallbackDrain(m_shared); }

private:

    static void runCallbacks(std::shared_ptr<Shared> shared);
    uint64_t bufferedBytes() const;

    AudioStreamFormat m_format;
    std::unique_ptr<AudioSink> m_sink;
    std::shared_ptr<Shared> m_shared;
};

} // namespace host
