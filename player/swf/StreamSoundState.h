#pragma once

// What a timeline keeps of its streaming sound. Script sets the stream's
// mix before any of it plays, so the mix outlives the channels that will
// play the stream's blocks.

#include "player/media/SoundXform.h"

namespace coreplayer {

struct StreamSoundState {
    SoundXform transform;
};

} // namespace coreplayer
