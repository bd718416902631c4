#pragma once

// An input audio queue: the sound of its source, in the queue's format
// (16 or 8 bits, one or two channels), fills the buffers its client
// enqueued, oldest first, and each buffer that received sound goes back to
// the client through the input callback. A queue with a thread of its own
// fills them as the sound comes; one without is filled by its client's
// calls of pump (a capture run on a virtual clock). As the system's own
// does, it stops capturing when an interruption of the audio session
// begins, reporting running all the same, until its client starts it again.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "host/audioqueue/AudioQueue.h"
#include "host/audioqueue/AudioQueueStatus.h"
#include "host/audioqueue/AudioStreamFormat.h"

namespace host {

class AudioInputSource;
class AudioSession;

class AudioInputQueue {
public:
    using InputCallback = void (*)(void* client, AudioInputQueue* queue, AudioQueueBuffer* buffer);
    // How often a queue's own thread looks for sound.
    static constexpr int32_t kPollMs = 5;

    // The source outlives the queue.
    AudioInputQueue(const AudioStreamFormat& format, InputCallback callback, void* client, AudioInputSource& source,
                    bool ownThread);
    // Disposes immediately; a callback in progress finishes first.
    ~AudioInputQueue();
    AudioInputQueue(const AudioInputQueue&) = delete;
    AudioInputQueue& operator=(const AudioInputQueue&) = delete;

    const AudioStreamFormat& format() const { return m_format; }

    AudioQueueStatus allocateBuffer(uint32_t capacity, AudioQueueBuffer** buffer);
    AudioQueueStatus enqueue(AudioQueueBuffer* buffer);
    // Starts the source; on a running queue, capture goes on after an
    // interruption.
    AudioQueueStatus start();
    // Stops the source and drops the enqueued buffers without calling back.
    AudioQueueStatus stop();
    bool isRunning() const;
    // Fills the oldest enqueued buffer with the sound that is due and hands
    // it to the callback; false when none was.
    bool pump();
    // The source has nothing more to give.
    bool sourceEnded() const;

private:
    struct Buffer {
        AudioQueueBuffer header;
        std::vector<uint8_t> data;
    };

    void run();
    static void onInterruption(void* self, bool began);

    AudioStreamFormat m_format;
    InputCallback m_callback;
    void* m_client;
    AudioInputSource& m_source;
    AudioSession& m_session;

    mutable std::mutex m_lock;
    std::vector<std::unique_ptr<Buffer>> m_buffers;
    std::deque<AudioQueueBuffer*> m_enqueued;
    bool m_running = false;
    bool m_interrupted = false;
    bool m_sourceStarted = false;
    bool m_sourceEnded = false;
    // The source's 16-bit samples before they take the queue's format.
    std::vector<uint8_t> m_read;

    // Serialises pumps: the own thread's and a client's.
    std::mutex m_pumpLock;
    std::condition_variable m_wake;
    bool m_quit = false;
    std::thread m_thread;
};

} // namespace host
