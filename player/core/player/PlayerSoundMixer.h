#pragma once

// What a player asks of the process's sound mixer, which lives in the media
// library above the core: the shell installs it. Without one a player has no
// sound to pace, pause or stop.

#include <cstdint>

namespace coreplayer {

class CorePlayer;
class ScriptThread;
struct CSoundChannel;

class PlayerSoundMixer {
public:
    // Null uninstalls; the installed mixer outlives its installation.
    static void install(PlayerSoundMixer* mixer);
    static PlayerSoundMixer* installed();

    // Each tick of a player whose sound is not paused, after its network
    // work, at the player's clock: the output's time, the channels whose
    // format became known, the script-fed sounds' refills, and the idle
    // close. Answers whether channels play on the open output: only then
    // may a streaming sound pace the player's frames.
    virtual bool tick(CorePlayer& player, int32_t now) = 0;
    // Channels that ended by themselves go to the lists of the players that
    // started them.
    virtual void collectCompleted() = 0;
    // A channel taken from the player's list: its listener hears of its end
    // when notify is set, then the reference the list held goes.
    virtual void finishCompleted(CSoundChannel* channel, bool notify) = 0;
    virtual void stopChannelsOfPlayer(CorePlayer& player) = 0;
    // The player leaves the foreground and comes back.
    virtual void suspendForPlayer(CorePlayer& player) = 0;
    virtual void resumeForPlayer(CorePlayer& player) = 0;
    // A timeline being destroyed: the channels it started ask it nothing more.
    virtual void detachTimeline(const ScriptThread* timeline) = 0;

protected:
    ~PlayerSoundMixer() = default;
};

} // namespace coreplayer
