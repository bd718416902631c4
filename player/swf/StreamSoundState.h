#pragma once

// What a timeline keeps of its streaming sound. Script sets the stream's
// mix before any of it plays, so the mix outlives the channels that will
// play the stream's blocks.

#include "player/media/SoundXform.h"

namespace coreplayer {

struct CSoundChannel;

struct StreamSoundState {
    StreamSoundState() = default;
    // A channel still playing stops: its blocks come from the timeline.
    ~StreamSoundState();
    StreamSoundState(const StreamSoundState&) = delete;
    StreamSoundState& operator=(const StreamSoundState&) = delete;

    SoundXform transform;
    // The channel playing the stream, a counted reference; null while none plays.
    CSoundChannel* channel = nullptr;
};

} // namespace coreplayer
