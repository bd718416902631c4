#pragma once

// The regular microphone input: an input audio queue in the device's format
// (16 or 8 bits, one or two channels) over a source, its eight buffers of
// one packet each copied as they come into packet-sized chunks, which read
// hands over oldest first. A buffer may fill part of a chunk and a chunk
// take bytes of several buffers. While open it counts as a recording input
// of the audio session, and when an interruption ends on a queue that
// still runs, the session is made active again and the queue restarted. A
// read that finds no chunk ready waits 20 ms, as the platform's does.

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "host/audioqueue/AudioInputQueue.h"
#include "host/audioqueue/AudioInputSource.h"
#include "host/audiosession/AudioSession.h"
#include "player/media/microphone/PlatformMicrophone.h"

namespace coreplayer {

class AudioQueueMicrophone : public PlatformMicrophone {
public:
    static constexpr int32_t kIdleWaitMs = 20;
    static constexpr int32_t kQueueBuffers = 8;
    // Waits between reads that found nothing; the default sleeps. A test's
    // moves its virtual clock on, and its reads fill the queue themselves
    // instead of a thread of the queue's own.
    using IdleWait = void (*)(int32_t milliseconds);

    explicit AudioQueueMicrophone(std::unique_ptr<host::AudioInputSource> source, IdleWait wait = nullptr);
    ~AudioQueueMicrophone() override;

    bool open(const MicrophoneInputFormat& format) override;
    void close() override;
    bool read(uint8_t* buffer, bool& gotPacket) override;

    // For tests.
    host::AudioInputQueue* queue() const { return m_queue.get(); }
    size_t readyChunks();

private:
    struct Chunk {
        std::vector<uint8_t> data;
        size_t filled = 0;
    };

    static void onInput(void* self, host::AudioInputQueue* queue, host::AudioQueueBuffer* buffer);
    static void onInterruption(void* self, bool began);
    void takeBytes(const uint8_t* bytes, size_t count);
    void freeChunks();

    std::unique_ptr<host::AudioInputSource> m_source;
    IdleWait m_wait;
    bool m_drivesQueue;

    // Guards the queue's existence against an interruption's restart; the
    // queue's callback never takes it.
    std::mutex m_queueLock;
    std::unique_ptr<host::AudioInputQueue> m_queue;
    std::atomic<bool> m_recording{false};
    std::atomic<bool> m_failed{false};
    // The session whose interruptions this input listens to.
    host::AudioSession* m_listening = nullptr;

    // Guards the chunks.
    std::mutex m_chunkLock;
    size_t m_chunkSize = 0;
    std::deque<std::unique_ptr<Chunk>> m_ready;
    std::vector<std::unique_ptr<Chunk>> m_free;
    std::unique_ptr<Chunk> m_partial;
};

} // namespace coreplayer
