/*
 * Turns timeline plays and stops into state changes, and tells the player only when the media goes
 * from stopped to active or back.
 */
#include "player/media/component/MediaPlayState.h"

#include "player/core/player/CorePlayer.h"

namespace coreplayer {

namespace {

bool countsAsActive(int32_t state) { return state == kMediaWaitingForKeyFrame || state == kMediaPlaying; }

} // namespace

void MediaPlayState::onTimelinePlayState(bool playing, int32_t mode) {
    const int32_t target = playing ? (mode ^ 1) : kMediaStopped;
    if (deferred) {
        pending = target;
        return;
    }
    // A start while already active matches neither branch, so the player is not told twice.
    if (state == kMediaStopped || state == kMediaStoppedFrameShown) {
        if (countsAsActive(target)) {
            if (player)
                player->setMediaActive(true);
            state = target;
        } else if (target == kMediaStopped) {
            // State 3 falls back to 2 here; it was not active, so the player hears nothing.
            state = kMediaStopped;
        }
    } else if (countsAsActive(state) && target == kMediaStopped) {
        if (player)
            player->setMediaActive(false);
        state = kMediaStopped;
    }
}

} // namespace coreplayer
