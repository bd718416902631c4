#pragma once

// The process's mixer as the players reach it: installed by the shell as
// the core's PlayerSoundMixer. Every call finds the mixer anew, so a player
// asks nothing of a process that has not made one.

#include "player/core/player/PlayerSoundMixer.h"

namespace coreplayer {

class SoundMixPlayerLink : public PlayerSoundMixer {
public:
    static SoundMixPlayerLink& instance();

    bool tick(CorePlayer& player, int32_t now) override;
    void collectCompleted() override;
    void finishCompleted(CSoundChannel* channel, bool notify) override;
    void stopChannelsOfPlayer(CorePlayer& player) override;
    void suspendForPlayer(CorePlayer& player) override;
    void resumeForPlayer(CorePlayer& player) override;
    void detachTimeline(const ScriptThread* timeline) override;
};

} // namespace coreplayer
