#pragma once

// A video's share of its player's active media and its key-frame gate.
// Active, waiting for a key frame and active, playing count as active
// media; the timeline's stops and starts move between the states.

#include <cstdint>

namespace coreplayer {

class CorePlayer;

enum MediaPlayStateValue : int32_t {
    kMediaWaitingForKeyFrame = 0,
    kMediaPlaying = 1,
    kMediaStopped = 2,
    kMediaStoppedFrameShown = 3,
};

struct MediaPlayState {
    int32_t state = kMediaPlaying;
    int32_t pending = kMediaPlaying;
    // While set, a timeline change is only remembered as the pending state.
    bool deferred = false;
    CorePlayer* player = nullptr;

    // mode 0 waits for a key frame when playing starts, 1 plays on.
    void onTimelinePlayState(bool playing, int32_t mode);
};

} // namespace coreplayer
