#pragma once

// What a playing script-started channel holds of the script: its
// SoundChannel (and through it the Sound) stays alive while the mixer plays
// it; it hears of the channel's end, and a script-fed sound is asked for
// samples through it.

#include <cstddef>

#include "player/media/CSoundChannel.h"
#include "player/media/SoundChannelListener.h"
#include "vm/gc/GCRoot.h"

namespace coreplayer::api {

class SoundChannelObject;

class SoundChannelLink final : public ScriptChannelHold, public SoundChannelListener, public TVgc::GCRoot {
public:
    using TVgc::GCRoot::operator new;
    using TVgc::GCRoot::operator delete;

    explicit SoundChannelLink(SoundChannelObject* channel);
    ~SoundChannelLink() override;

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;
    // "soundComplete" on the script channel, which the link then lets go.
    void soundChannelCompleted(CSoundChannel& channel) override;
    void refillScriptSamples(CSoundChannel& channel) override;

    // Asks the sound for samples into the channel's ring; false for a
    // delivery that was no whole number of frames, or too long.
    bool requestSamples(CSoundChannel& channel);

private:
    SoundChannelObject* m_channel = nullptr;
};

} // namespace coreplayer::api
