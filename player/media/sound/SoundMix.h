#pragma once

// The process's mixer: the list of playing channels, the limits on how many
// may play, the output buffers the platform's output plays and the mixing of
// one 44100 Hz 16-bit stereo output buffer from the channels.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "player/media/CSoundChannel.h"
#include "player/media/SoundOutputMixer.h"
#include "player/media/SoundOutputPlatform.h"

namespace coreplayer {

class AccessContext;
class PlatformSoundDecoders;

class SoundMix final : public SoundOutputMixer {
public:
    // The platform's output of a mixer; the shell installs its maker.
    using OutputFactory = std::unique_ptr<SoundOutputPlatform> (*)(SoundOutputMixer& mixer);

    static constexpr int32_t kMaxChannels = 32;
    // Content of SWF 7 and below may have this many of its own channels.
    static constexpr int32_t kOlderContentChannels = 8;
    static constexpr int32_t kBufferFrames = 1024;
    static constexpr int32_t kSnapshotFrames = 512;
    // A stream's first buffer rises from silence over at most this many frames.
    static constexpr int32_t kFadeInFrames = 11025;

    // The process's mixer is made by its first use with the output the
    // installed factory makes (none: no output ever opens, so nothing
    // plays); the platform globals' last release shuts it down and drops it.
    static void installOutputFactory(OutputFactory factory);
    static SoundMix& ensureAudioOutput();
    // The process's mixer, null while none was made.
    static SoundMix* processMixer();
    static void shutdownProcessMixer();
    // The platform's decoders, asked first for every channel's decoder;
    // null for the built-in ones alone. They outlive their installation.
    static void installPlatformDecoders(PlatformSoundDecoders* decoders);
    static PlatformSoundDecoders* platformDecoders();
    // The sound transforms of the timeline's display object and of its
    // parents below the stage; a timeline without a display object plays
    // under its streaming sound's.
    static SoundXform timelineTransform(ScriptThread& timeline);

    // Made closed, with the platform output's format and buffer count.
    explicit SoundMix(OutputFactory factory = nullptr);
    ~SoundMix();
    SoundMix(const SoundMix&) = delete;
    SoundMix& operator=(const SoundMix&) = delete;

    // Stops every channel and closes the output for good.
    void shutdown();
    bool isOutputOpen() const;
    // The output opens when a channel starts; one that cannot open stops
    // every channel.
    void openOutput();
    void closeOutput();
    // A player leaving the foreground closes the output when only its own
    // channels play; coming back opens it when one of them is left.
    void suspendForPlayer(const SoundMixClient* player);
    void resumeForPlayer(const SoundMixClient* player);
    // Ten seconds of idle buffers close the output where the platform lets
    // it close for idleness.
    void closeIfIdle();
    void setPlaybackMode(int32_t mode);
    int32_t playbackMode() const override;
    SoundOutputPlatform* output() const { return m_output.get(); }
    int32_t bufferCount() const { return m_bufferCount; }

    // ---- What the platform output asks (SoundOutputMixer) ----
    void lockMixer() override { m_lock.lock(); }
    void unlockMixer() override { m_lock.unlock(); }
    void allocateScratchBuffers() override;
    void fillBuffer(int32_t index, bool silent) override;
    void bufferSubmitted(int32_t index, int32_t latencyMs) override;
    void addBuffer(int32_t index) override;
    void dropBuffer(int32_t index) override;
    bool isBufferFree(int32_t index) const override;
    int32_t speakerphone() const override { return m_speakerphone; }
    void storeSpeakerphone(int32_t value) override { m_speakerphone = value; }

    // False when the channel may not play (limits, sync flags, nothing
    // between its in and out points, no decoder); the caller keeps it.
    bool startChannel(CSoundChannel* channel, int32_t versionClass);
    void removeStoppedChannels();
    void stopAll();
    void stopSoundData(const SoundData* sound);
    bool isSoundDataPlaying(const SoundData* sound) const;
    void stopChannelsOfPlayer(const SoundMixClient* player);
    // Channels of sounds a movie defined (their record's owner); a null
    // owner stops nothing.
    void stopChannelsOfMovie(const void* owner);
    // A movie being unloaded: channels it started and those made by code of
    // its sandbox.
    void stopChannelsOfObject(const void* movie, const AccessContext* movieContext);
    // The player's channels made by code that context may access; a null
    // context may access none.
    void stopAccessibleChannels(const AccessContext* context, const SoundMixClient* player);
    bool hasInaccessibleChannel(const AccessContext* context) const;
    // Each tick of a player whose sound is not paused: channels whose
    // sound's format became known start, and the player's script-fed
    // channels are asked for more samples.
    void startDeferredChannels(const SoundMixClient* player);
    // A timeline being destroyed: its channels play on under the transform
    // last read from it, and ask it nothing more.
    void detachTimeline(const ScriptThread* timeline);

    // The output has played buffer index at time (player clock).
    void bufferPlayed(int32_t index, int32_t time);
    void mixBuffer(int32_t index, int16_t* output);

    CSoundChannel* channels() const { return m_channels; }
    bool hasChannels() const;
    int32_t idleBuffers() const { return m_idleBuffers; }
    // Left frames then right frames of the last mixed buffer's start.
    const int16_t* snapshot() const { return m_snapshot; }
    // The content sandboxes of the channels heard in the snapshot, in order;
    // null past them.
    const AccessContext* const* snapshotOwners() const { return m_snapshotOwners; }
    void enableSnapshot() { m_snapshotEnabled = true; }

private:
    bool prepareChannel(CSoundChannel* channel);
    bool withinLimits(int32_t versionClass) const;
    bool playsElsewhere(const SoundData* sound, const CSoundChannel* except) const;
    void allocateBuffers();
    void freeBuffers();
    bool registerBuffer(int32_t index);
    void tellFirstPlayer(bool active);
    void requestStop(CSoundChannel* channel);
    void unlink(CSoundChannel* channel);
    template <typename Matches>
    void stopWhere(Matches matches);

    int16_t* scratchFor(int32_t heard);
    void mixChannel(CSoundChannel& channel, int32_t index, int16_t* scratch);
    int32_t fillScriptChannel(CSoundChannel& channel, int32_t index, uint8_t* destination, int32_t need);
    int32_t fillStreamChannel(CSoundChannel& channel, int32_t index, uint8_t* destination, int32_t need);
    int32_t fillTimelineChannel(CSoundChannel& channel, uint8_t* destination, int32_t need);
    void restartLoop(CSoundChannel& channel);
    SoundXform transformOf(const CSoundChannel& channel) const;
    // A timeline channel's transform read again from its player.
    static void refreshTimelineTransform(CSoundChannel& channel);
    static void applyFadeIn(int16_t* samples);
    static void measurePeaks(CSoundChannel& channel, const int16_t* samples);
    void sum(int32_t heard, int16_t* output);
    void takeSnapshot(const int16_t* output);

    mutable std::recursive_mutex m_lock;
    std::unique_ptr<SoundOutputPlatform> m_output;
    int32_t m_format = 0;
    // Buffers in use, and those the output opens with.
    int32_t m_bufferCount = 0;
    int32_t m_openingBuffers = 0;
    int32_t m_bufferBytes = 0;
    // Frames of one buffer at 44100 Hz.
    int32_t m_bufferFrames = 0;
    int32_t m_outputFrames = 0;
    SoundOutputBuffer m_records[kMaxBuffers];
    std::unique_ptr<uint8_t[]> m_bufferStorage[kMaxBuffers];
    // Player-clock milliseconds at which each submitted buffer is heard; 0
    // when not reported.
    int32_t m_playedAt[kMaxBuffers] = {};
    int32_t m_playbackMode = kMedia;
    int32_t m_speakerphone = 0;
    CSoundChannel* m_channels = nullptr;
    int32_t m_idleBuffers = 0;
    std::vector<std::unique_ptr<int16_t[]>> m_scratch;
    int16_t* m_sources[kMaxChannels] = {};
    int32_t m_accumulator[kBufferFrames * 2] = {};
    bool m_snapshotEnabled = false;
    int16_t m_snapshot[kSnapshotFrames * 2] = {};
    const AccessContext* m_snapshotOwners[kMaxChannels] = {};
};

} // namespace coreplayer
