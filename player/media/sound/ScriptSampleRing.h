#pragma once

// The decoder of a sound whose samples a script supplies (codec 0x100): a
// ring of 44100 Hz 16-bit stereo frames that the player thread writes from
// each "sampleData" delivery and the mixer reads. An empty ring that is not
// finished answers no frames; the mixer plays silence until the next
// delivery.

#include <cstdint>
#include <memory>
#include <mutex>

#include "player/media/sound/SoundDecoder.h"

namespace coreplayer {

class ScriptSampleRing : public SoundDecoder {
public:
    static constexpr int32_t kMaxFrames = 44100;
    // The capacity before the first delivery sizes the ring.
    static constexpr int32_t kUnsized = 88200;

    ScriptSampleRing();

    int32_t decode(void* destination, int32_t frames, int32_t flags) override;

    // Whether one more chunk of the largest size seen fits.
    bool wantsData() const;
    // Frames of interleaved float pairs, each scaled to 16 bits and
    // saturated. mixerFrames is what the mixer's buffers hold together.
    void write(const float* samples, int32_t frames, int32_t mixerFrames);
    void finish();
    bool isFinished() const;
    // The frame the next delivery starts at, as the script sees it.
    int64_t deliveryPosition() const;
    int32_t available() const;
    int32_t capacity() const;

protected:
    void initFromRecord(SoundData* record, bool reset) override;

private:
    int32_t availableLocked() const;
    void resize(int32_t capacity);

    mutable std::mutex m_lock;
    std::unique_ptr<int16_t[]> m_frames;
    int32_t m_write = 0;
    int32_t m_read = 0;
    int32_t m_capacity = kUnsized;
    int32_t m_largest = 0;
    int64_t m_handed = 0;
    int64_t m_waitingAtReset = 0;
    bool m_finished = false;
};

} // namespace coreplayer
