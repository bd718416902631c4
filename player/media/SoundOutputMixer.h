#pragma once

#include "player/media/SoundOutputBuffer.h"

#include <cstdint>

namespace coreplayer {

// What the platform output asks of the process's mixer. Every call but the
// lock's own is made with the mixer lock held.
class SoundOutputMixer {
public:
    static constexpr int32_t kMaxBuffers = 8;

    enum PlaybackMode : int32_t {
        kMedia = 0,
        kVoice = 1,
        kAmbient = 2,
    };

    // The recursive lock the mixer's users share.
    virtual void lockMixer() = 0;
    virtual void unlockMixer() = 0;

    // The per-channel work buffers, made when the output opens.
    virtual void allocateScratchBuffers() = 0;
    // Mixes (or silences) buffer index and hands it to the output's submit;
    // a buffer that does not exist is skipped.
    virtual void fillBuffer(int32_t index, bool silent) = 0;
    virtual void bufferSubmitted(int32_t index, int32_t latencyMs) = 0;
    virtual void addBuffer(int32_t index) = 0;
    virtual void dropBuffer(int32_t index) = 0;
    // Missing, or present and not submitted.
    virtual bool isBufferFree(int32_t index) const = 0;

    virtual int32_t playbackMode() const = 0;
    virtual int32_t speakerphone() const = 0;
    virtual void storeSpeakerphone(int32_t value) = 0;

protected:
    ~SoundOutputMixer() = default;
};

// Held for a scope.
class SoundMixerHold {
public:
    explicit SoundMixerHold(SoundOutputMixer& mixer) : m_mixer(mixer) { m_mixer.lockMixer(); }
    ~SoundMixerHold() { m_mixer.unlockMixer(); }
    SoundMixerHold(const SoundMixerHold&) = delete;
    SoundMixerHold& operator=(const SoundMixerHold&) = delete;

private:
    SoundOutputMixer& m_mixer;
};

} // namespace coreplayer
