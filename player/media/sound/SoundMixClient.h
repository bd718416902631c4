#pragma once

// What the mixer asks of the player that started a channel.

#include <cstdint>

#include "player/media/SoundXform.h"

namespace coreplayer {

struct CSoundChannel;

class SoundMixClient {
public:
    virtual bool soundPaused() const = 0;
    virtual bool soundMuted() const = 0;
    virtual SoundXform globalSoundTransform() const = 0;
    // The player clock in milliseconds.
    virtual int32_t soundClock() const = 0;
    virtual void soundOutputActive(bool active) = 0;
    // A channel that ended by itself; the mixer's reference passes with it.
    virtual void channelCompleted(CSoundChannel* channel) = 0;

protected:
    ~SoundMixClient() = default;
};

} // namespace coreplayer
