#pragma once

// The process's mixer: the list of playing channels, the limits on how many
// may play, and the mixing of one 44100 Hz 16-bit stereo output buffer from
// them.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "player/media/CSoundChannel.h"

namespace coreplayer {

class SoundMix {
public:
    static constexpr int32_t kMaxChannels = 32;
    // Content of SWF 7 and below may have this many of its own channels.
    static constexpr int32_t kOlderContentChannels = 8;
    static constexpr int32_t kBufferFrames = 1024;
    static constexpr int32_t kSnapshotFrames = 512;
    // A stream's first buffer rises from silence over at most this many frames.
    static constexpr int32_t kFadeInFrames = 11025;

    SoundMix() = default;
    ~SoundMix();
    SoundMix(const SoundMix&) = delete;
    SoundMix& operator=(const SoundMix&) = delete;

    // False when the channel may not play (limits, sync flags, nothing
    // between its in and out points, no decoder); the caller keeps it.
    bool startChannel(CSoundChannel* channel, int32_t versionClass);
    void removeStoppedChannels();
    void stopAll();
    void stopSoundData(const SoundData* sound);
    bool isSoundDataPlaying(const SoundData* sound) const;
    void stopChannelsOfPlayer(const SoundMixClient* player);

    // The output has played buffer index at time (player clock).
    void bufferPlayed(int32_t index, int32_t time);
    void mixBuffer(int32_t index, int16_t* output);

    CSoundChannel* channels() const { return m_channels; }
    int32_t idleBuffers() const { return m_idleBuffers; }
    // Left frames then right frames of the last mixed buffer's start.
    const int16_t* snapshot() const { return m_snapshot; }
    void enableSnapshot() { m_snapshotEnabled = true; }

private:
    bool prepareChannel(CSoundChannel* channel);
    bool withinLimits(int32_t versionClass) const;
    void requestStop(CSoundChannel* channel);
    void unlink(CSoundChannel* channel);
    void stopWhere(bool (*matches)(const CSoundChannel&, const void*), const void* key);

    int16_t* scratchFor(int32_t heard);
    void mixChannel(CSoundChannel& channel, int32_t index, int16_t* scratch);
    int32_t fillScriptChannel(CSoundChannel& channel, int32_t index, uint8_t* destination, int32_t need);
    int32_t fillStreamChannel(CSoundChannel& channel, int32_t index, uint8_t* destination, int32_t need);
    int32_t fillTimelineChannel(CSoundChannel& channel, uint8_t* destination, int32_t need);
    void restartLoop(CSoundChannel& channel);
    SoundXform transformOf(const CSoundChannel& channel) const;
    static void applyFadeIn(int16_t* samples);
    static void measurePeaks(CSoundChannel& channel, const int16_t* samples);
    void sum(int32_t heard, int16_t* output);
    void takeSnapshot(const int16_t* output);

    mutable std::recursive_mutex m_lock;
    CSoundChannel* m_channels = nullptr;
    int32_t m_idleBuffers = 0;
    std::vector<std::unique_ptr<int16_t[]>> m_scratch;
    int16_t* m_sources[kMaxChannels] = {};
    int32_t m_accumulator[kBufferFrames * 2] = {};
    bool m_snapshotEnabled = false;
    int16_t m_snapshot[kSnapshotFrames * 2] = {};
};

} // namespace coreplayer
