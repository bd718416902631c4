#pragma once

// The player's side of its sounds: whether they are paused or muted (read by
// the mixer's threads), the global transform, read and written under the
// lock, the buttons' transform, the stream buffer time in seconds, and the
// channels that ended by themselves, kept under the lock until the frame
// tells their listeners.

#include <atomic>
#include <cstdint>
#include <vector>

#include "player/media/SoundXform.h"
#include "vm/gc/TMutex.h"

namespace coreplayer {

struct CSoundChannel;

struct PlayerSoundState {
    TVgc::TMutex lock;
    // Seconds, written by a caller that was allowed to change it.
    int32_t bufferTime = 5;
    SoundXform transform;
    // Every button's sounds, one value for all (read on the player's thread).
    SoundXform buttonTransform;
    // Off: no timeline of the player starts its streaming sound.
    std::atomic<bool> enabled{true};
    std::atomic<bool> paused{false};
    std::atomic<bool> muted{false};
    std::vector<CSoundChannel*> completedChannels;
};

} // namespace coreplayer
