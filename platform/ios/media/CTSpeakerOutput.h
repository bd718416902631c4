#pragma once

#include "host/audioqueue/AudioQueue.h"
#include "host/audiosession/AudioSession.h"
#include "player/media/SpeakerOutputBuffer.h"
#include "vm/gc/TMutex.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace vyr {

// A live stream's audio on the device: its own audio queue at the stream's
// rate and format, refilled on the queue's thread from the buffers the
// owning speaker enqueues or decodes from its jitter buffer.
class CTSpeakerOutput : public coreplayer::SpeakerOutput {
public:
    static constexpr int32_t kQueueBuffers = 8;
    // Beyond this many pending buffers the refill takes no more from the owner.
    static constexpr int32_t kPendingLimit = 4;

    explicit CTSpeakerOutput(coreplayer::SpeakerOutputOwner& owner);
    ~CTSpeakerOutput() override;

    bool open() override;
    void stop() override;
    void close() override;
    void pause() override { m_paused = true; }
    void resume() override { m_paused = false; }
    bool isPaused() const override { return m_paused; }
    void enqueue(coreplayer::SpeakerOutputBuffer* buffer) override;
    void registerBuffer(coreplayer::SpeakerOutputBuffer*) override {}
    void unregisterBuffer(coreplayer::SpeakerOutputBuffer*) override {}

    // A buffer for the owner, of the capacity it asks for.
    static std::unique_ptr<coreplayer::SpeakerOutputBuffer> newBuffer(int32_t capacity);
    // 40 ms of the stream for G.711 and Speex, else 100 ms, in whole frames.
    static int32_t bufferBytesFor(int32_t sampleRate, int32_t format);

    int32_t bufferBytes() const { return m_bufferBytes; }
    bool running() const { return m_running; }
    int32_t pendingCount() const { return m_pendingCount; }
    host::AudioQueue* queue() const { return m_queue.get(); }

private:
    static void onStreamBufferDone(void* client, host::AudioQueue* queue, host::AudioQueueBuffer* buffer);
    static void onInterruption(void* client, bool began);

    static int32_t bytesPerFrame(int32_t format);
    bool createQueue();
    void refill(host::AudioQueue* queue, host::AudioQueueBuffer* buffer);
    void copyPending(host::AudioQueueBuffer* buffer);
    void takeFromOwner();
    void appendPending(coreplayer::SpeakerOutputBuffer* buffer);
    void interruptionEnded();

    coreplayer::SpeakerOutputOwner& m_owner;
    std::atomic<bool> m_paused{false};
    std::unique_ptr<host::AudioQueue> m_queue;
    host::AudioQueueBuffer* m_buffers[kQueueBuffers] = {};
    int32_t m_bufferBytes = 0;
    int32_t m_frameBytes = 1;
    coreplayer::SpeakerOutputBuffer* m_pendingHead = nullptr;
    int32_t m_pendingCount = 0;
    // Bytes of the first pending buffer already played.
    uint32_t m_headOffset = 0;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_accepting{true};
    TVgc::TMutex m_lock;
    // The session whose interruptions this output listens to.
    host::AudioSession* m_listening = nullptr;
};

} // namespace vyr
