#pragma once

// The object a channel reports to on its player's thread: the script
// channel or the older engine's sound that started it.

namespace coreplayer {

struct CSoundChannel;

class SoundChannelListener {
public:
    // The channel ended by itself (a stopped channel never does).
    virtual void soundChannelCompleted(CSoundChannel& channel) = 0;
    // Each tick of the player while the channel plays samples its script
    // supplies: the script may add more.
    virtual void refillScriptSamples(CSoundChannel&) {}

protected:
    ~SoundChannelListener() = default;
};

} // namespace coreplayer
