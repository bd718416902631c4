#pragma once

// What a timeline keeps of its streaming sound: the stream's format and
// current block, the channel playing it and where the pump that feeds the
// channel has got to in the timeline's tags. Script sets the stream's mix
// before any of it plays, so the mix outlives the channels that will play
// the stream's blocks.

#include <atomic>
#include <cstdint>
#include <vector>

#include "player/media/SoundXform.h"
#include "player/media/sound/SoundData.h"

namespace coreplayer {

struct CSoundChannel;

struct StreamSoundState {
    // The playback flags byte a timeline starts with and returns to.
    static constexpr int32_t kDefaultPlaybackFlags = 11;

    StreamSoundState() { format.sampleCount = 0; }
    // A channel still playing stops: its blocks come from the timeline.
    ~StreamSoundState();
    StreamSoundState(const StreamSoundState&) = delete;
    StreamSoundState& operator=(const StreamSoundState&) = delete;

    // The pump waits for enough of the movie before it serves a block again.
    bool resumePending = false;
    // The pump has read the End tag.
    bool ended = false;
    // Set by the timeline when it seeks or plays again, cleared by the pump
    // at the next block: the decoder starts afresh and an MP3 block drops its seek.
    std::atomic<bool> resync{true};
    // The pump's own: an MP3 block's latency skip is still to be made.
    bool skipPending = false;
    int32_t playbackFlags = kDefaultPlaybackFlags;
    // The SoundStreamHead's format; data and length name the block the
    // decoder reads.
    SoundData format;
    // The stream is a loaded sound file's: its blocks have no fixed length.
    bool fromSoundLoad = false;
    SoundXform transform;
    // The channel playing the stream, a counted reference; null while none plays.
    CSoundChannel* channel = nullptr;
    // Frames the pump has passed, and where in the timeline's data it reads next.
    int32_t framesCounted = 0;
    int32_t pumpPosition = 0;
    // The DefineSound and StartSound tags the pump passed, for the player's
    // thread to run: they touch the dictionary and script objects. Kept
    // under the mixer's lock.
    std::vector<int32_t> passedTags;
};

} // namespace coreplayer
