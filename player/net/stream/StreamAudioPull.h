#pragma once

// The sound mixer's pull of a playing stream's decoded audio, on the audio
// thread, and the audio clock it keeps: the played position in 44.1 kHz
// units plus an advance, which follows the time of the decoded data when
// the two drift more than 50 ms apart and wraps every hour so the position
// stays in 32 bits while the stream's time runs on. It never allocates:
// one pipeline call and integer arithmetic.
//
// The pull runs under the stream's media lock, which the decode thread and
// the pump take before touching the pipeline, so pipeline calls never
// overlap.

#include <cstdint>

#include "player/media/PcmFormat.h"
#include "player/media/SoundXform.h"

namespace coreplayer {

// The pipeline as the sound sees it.
class AudioPullPipeline {
public:
    // Up to maximum bytes of PCM; the bytes written, and the stream time
    // of the data in time (0 when it has none).
    virtual uint32_t pullPcm(uint8_t* destination, uint32_t maximum, uint32_t& time) = 0;
    // Everything pushed was played.
    virtual bool drained() = 0;
    virtual void setVolume(int32_t level) = 0;

protected:
    ~AudioPullPipeline() = default;
};

// What the pull asks of its stream.
class AudioPullOwner {
public:
    virtual bool paused() const = 0;
    // A format the pipeline reported that the stream did not take yet.
    virtual bool audioFormatPending() const = 0;
    virtual bool resyncPending() const = 0;
    virtual void requestResync() = 0;
    virtual uint32_t bufferTimeMs() const = 0;
    virtual uint32_t bufferLengthMs() = 0;
    virtual bool endOfStream() = 0;
    virtual bool resyncMarkerQueued() const = 0;
    virtual void enterBuffering() = 0;
    virtual uint32_t lastAudioFed() const = 0;
    // The connection clock, in ms.
    virtual uint32_t nowMs() const = 0;

protected:
    ~AudioPullOwner() = default;
};

class StreamAudioPull {
public:
    // One hour at 44.1 kHz, and in ms.
    static constexpr uint32_t kHourUnits = 158760000;
    static constexpr int64_t kHourMs = 3600000;
    static constexpr int64_t kDriftLimitMs = 50;
    static constexpr uint32_t kUnderrunBufferMs = 199;
    static constexpr int32_t kMaxLevel = 255;

    // The stream's sound channel, while one plays.
    struct Channel {
        bool active = false;
        // The sound byte of the data: bit 0 stereo, bit 1 16-bit, bits 2-3 rate.
        int32_t soundByte = 0;
        // The channel's own position, in 44.1 kHz units.
        uint32_t position = 0;
        bool refillPaused = false;
        bool underrun = false;
        bool restart = false;
    };

    explicit StreamAudioPull(AudioPullOwner& owner) : m_owner(owner) {}

    void setPipeline(AudioPullPipeline* pipeline) { m_pipeline = pipeline; }
    // The stream's audio descriptor, for the sound byte without a channel.
    void setDescriptor(const PcmFormat& format) { m_descriptor = format; }
    Channel& channel() { return m_channel; }

    // Sample frames written into the buffer (a negative count is 0).
    int32_t pullAudio(uint8_t* buffer, int32_t frames);

    // The clock a sound start sets: played from 0 at the advance.
    void startClock(int64_t advanceMs);
    // The played position in ms: the 44.1 kHz units plus the advance.
    int64_t clockMs() const { return int64_t(m_samplesPlayed) * 10 / 441 + m_clockAdvance; }
    uint32_t samplesPlayed() const { return m_samplesPlayed; }
    int64_t clockAdvance() const { return m_clockAdvance; }
    // The time of the last decoded audio handed out, and when (0: none yet).
    uint32_t clockBase() const { return m_clockBase; }
    uint32_t clockBaseWallTime() const { return m_clockBaseWall; }
    void setClockBase(uint32_t ms) { m_clockBase = ms; }

    // The stream's volume: its transform's when it has one, else the
    // timeline's stream-sound volume, scaled by the player's volume; given
    // to the pipeline when it changed (or forced), clamped to 0..255.
    void applyVolume(const SoundXform* transform, int32_t timelineVolume, int32_t globalVolume, bool force);
    int32_t lastLevel() const { return m_level; }

private:
    void advanceClock(int32_t frames, int32_t soundByte);

    AudioPullOwner& m_owner;
    AudioPullPipeline* m_pipeline = nullptr;
    PcmFormat m_descriptor;
    Channel m_channel;
    uint32_t m_samplesPlayed = 0;
    int64_t m_clockAdvance = 0;
    uint32_t m_clockBase = 0;
    uint32_t m_clockBaseWall = 0;
    int32_t m_level = -1;
};

} // namespace coreplayer
