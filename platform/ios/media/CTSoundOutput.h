#pragma once

#include "host/audioqueue/AudioQueue.h"
#include "host/audiosession/AudioSession.h"
#include "player/media/SoundOutputMixer.h"
#include "player/media/SoundOutputPlatform.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include "vm/gc/TMutex.h"

namespace vyr {

// The mixer's output on the device: one audio queue at 44100 Hz, 16-bit
// stereo, whose played buffers the mixer refills on the queue's thread.
// When the queue once failed to be made, the host clock paces the mixer
// instead, through the pump the player's tick runs.
class CTSoundOutput : public coreplayer::SoundOutputPlatform {
public:
    static constexpr int32_t kQueueBuffers = 8;
    static constexpr int32_t kBufferBytes = 4096;
    // A queue buffer's first use carries this much, to start sooner.
    static constexpr uint32_t kFirstUseBytes = 128;
    static constexpr intptr_t kNeverUsed = -2;
    static constexpr intptr_t kFree = -1;

    explicit CTSoundOutput(coreplayer::SoundOutputMixer& mixer) : m_mixer(mixer) {}
    // Its mixer must be whole and unlocked: a callback still running may
    // be waiting for the mixer's lock.
    ~CTSoundOutput() override;
    // The process mixer's output maker, and the output it made while it
    // lives.
    static std::unique_ptr<coreplayer::SoundOutputPlatform> make(coreplayer::SoundOutputMixer& mixer);
    static CTSoundOutput* processOutput();
    // The format of the queue it plays into.
    static host::AudioStreamFormat outputFormat();

    void setSpeakerphone(int32_t value) override;
    int32_t speakerphone() const override;
    bool mayCloseWhenIdle() const override { return false; }
    void applyPlaybackMode() override;
    bool open() override;
    bool close() override;
    void getFormat(int32_t* format, int32_t* bufferCount, int32_t* bufferBytes) override;
    void shutdownOutput() override;
    bool isOpen() const override;
    void prepareBuffer(coreplayer::SoundOutputBuffer*) override {}
    void lockBuffer(coreplayer::SoundOutputBuffer*) override {}
    void submitBuffer(coreplayer::SoundOutputBuffer* record) override;
    void tick(int32_t) override {}

    // After every player tick: the clock-driven fallback.
    void pump();
    // The application resigns: the queue takes up to eight mixed buffers.
    void suspendOutput();
    // The application is active again: extra buffers go as they are submitted.
    void resumeOutput();

    static bool keepsExtraBuffers() { return s_keepExtraBuffers.load(); }

    int32_t openError() const { return m_openError.load(); }
    bool opened() const { return m_opened.load(); }
    float volume() const { return m_volume; }
    host::AudioQueue* queue() const { return m_queue.get(); }
    const host::AudioStreamFormat& streamFormat() const { return m_streamFormat; }
    const coreplayer::SoundOutputBuffer* pendingHead() const { return m_pendingHead; }

private:
    static void onBufferDone(void* client, host::AudioQueue* queue, host::AudioQueueBuffer* buffer);
    static void onInterruption(void* client, bool began);

    bool createQueue();
    void prime();
    void restoreVolume();
    void refill(host::AudioQueue* queue, host::AudioQueueBuffer* buffer);
    void interruptionEnded();
    void appendPending(coreplayer::SoundOutputBuffer* record);
    void enqueueRecord(coreplayer::SoundOutputBuffer* record);
    int32_t framesDue(uint64_t now);
    void playByClock(int32_t due);

    // Written by the main thread, read by the queue's thread outside the
    // mixer lock.
    static std::atomic<bool> s_keepExtraBuffers;
    static std::atomic<CTSoundOutput*> s_processOutput;

    coreplayer::SoundOutputMixer& m_mixer;
    coreplayer::SoundOutputBuffer* m_pendingHead = nullptr;
    int32_t m_bufferBytes = 0;
    host::AudioStreamFormat m_streamFormat;
    // These are read by the queue's thread and the interruption listener.
    std::atomic<int32_t> m_openError{0};
    std::unique_ptr<host::AudioQueue> m_queue;
    host::AudioQueue::CallbackDrain m_lastQueueDrain;
    host::AudioQueueBuffer* m_queueBuffers[kQueueBuffers] = {};
    uint64_t m_clockStart = 0;
    int32_t m_clockFrames = 0;
    std::unique_ptr<TVgc::TMutex> m_outputLock;
    std::atomic<bool> m_opened{false};
    float m_volume = -1.0f;
    // The session whose interruptions this output listens to.
    host::AudioSession* m_listening = nullptr;
};

} // namespace vyr
