/*
 * Hands decoded PCM to the mixer and moves the audio clock by the frames really written.
 * pullAudio() first notes the stream time of the data, then advanceClock() compares the clock with
 * it and counts the frames; an empty pull may instead start buffering or mark the channel for a
 * restart. applyVolume() works apart from the clock and remembers the last level sent.
 */
#include "player/net/stream/StreamAudioPull.h"

#include <algorithm>

#include "player/media/sound/StreamAudioFormat.h"

namespace coreplayer {

namespace {

// A sound byte with both low bits set, 16-bit stereo, gives 4 bytes a frame.
int32_t frameBytes(int32_t soundByte) { return (soundByte & 2 ? 2 : 1) * (soundByte & 1 ? 2 : 1); }

// 5.5, 11, 22 and 44 kHz frames in 44.1 kHz units.
int32_t rateShift(int32_t soundByte) { return 3 - ((soundByte >> 2) & 3); }

} // namespace

void StreamAudioPull::startClock(int64_t advanceMs)
{
    m_samplesPlayed = 0;
    m_clockAdvance = advanceMs;
}

int32_t StreamAudioPull::pullAudio(uint8_t* buffer, int32_t frames)
{
    frames = std::max(frames, 0);
    if (!m_pipeline || m_owner.paused() || m_owner.audioFormatPending() || m_owner.resyncPending())
        return 0;
    const int32_t soundByte =
        m_channel.active ? m_channel.soundByte
                         : makeSoundFormatWord(int32_t(m_descriptor.sampleRate), m_descriptor.bytesPerSample,
                                               m_descriptor.channels);
    const int32_t size = frameBytes(soundByte);
    uint32_t time = 0;
    const uint32_t bytes = m_pipeline->pullPcm(buffer, uint32_t(frames) * uint32_t(size), time);
    // Data without a time leaves the old base standing, so the drift is then measured against the
    // last known time.
    if (bytes && time) {
        m_clockBase = time;
        m_clockBaseWall = m_owner.nowMs();
    }
    const int32_t written = int32_t(bytes / uint32_t(size));
    if (!m_channel.active)
        return written;
    if (bytes) {
        advanceClock(written, soundByte);
        return written;
    }
    if (m_clockBase && m_owner.bufferTimeMs() != 0 && m_owner.bufferLengthMs() <= kUnderrunBufferMs &&
        !m_owner.endOfStream() && !m_owner.resyncMarkerQueued()) {
        m_owner.enterBuffering();
        m_channel.underrun = true;
        m_owner.requestResync();
    }
    // This runs whether or not buffering began above. Once the pipeline has played out, the base
    // moves to the last audio fed.
    if (m_pipeline->drained()) {
        m_channel.restart = true;
        m_channel.refillPaused = false;
        m_clockBase = m_owner.lastAudioFed();
    }
    return written;
}

void StreamAudioPull::advanceClock(int32_t frames, int32_t soundByte)
{
    if (m_clockBase) {
        // The decoded data's time is the truth: a clock that drifted from
        // it by more than 50 ms jumps back onto it in one step.
        const int64_t drift = clockMs() - int64_t(m_clockBase);
        // With the clock at 1080 and the base at 1000 the drift is 80, so the advance drops by 80
        // and the clock reads 1000. A drift of exactly 50 is left alone.
        if (drift > kDriftLimitMs || drift < -kDriftLimitMs)
            m_clockAdvance -= drift;
    }
    // A frame at 22 kHz lasts two units, so 1000 frames count as 2000.
    m_samplesPlayed += uint32_t(frames) << rateShift(soundByte);
    if (m_samplesPlayed > kHourUnits) {
        // Taking an hour off the units and adding it to the advance leaves clockMs() unchanged.
        // The channel's position stops at 0 instead of wrapping.
        m_samplesPlayed -= kHourUnits;
        m_channel.position -= std::min(m_channel.position, kHourUnits);
        m_clockAdvance += kHourMs;
    }
}

void StreamAudioPull::applyVolume(const SoundXform* transform, int32_t timelineVolume, int32_t globalVolume,
                                  bool force)
{
    if (!m_pipeline)
        return;
    const int64_t volume = transform ? transform->volume : timelineVolume;
    // A level past 255 plays at full volume, not at its low byte.
    const int32_t level = int32_t(std::clamp<int64_t>(volume * globalVolume / 100, 0, kMaxLevel));
    // The level starts at -1, outside the clamped range, so the first call with a pipeline gets
    // through.
    if (level == m_level && !force)
        return;
    m_pipeline->setVolume(level);
    m_level = level;
}

} // namespace coreplayer
