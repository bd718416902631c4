#pragma once

// The older-engine Sound a channel plays for: a sound its start began, or
// the stream of the file it loaded as a streaming sound. The channel holds
// the object weakly, so a Sound collected meanwhile hears nothing; a
// channel that ends by itself calls the object's "onSoundComplete" at the
// player's next sound completions.

#include <memory>

#include "player/core/legacy/ScriptObjectWeakRoot.h"
#include "player/media/CSoundChannel.h"
#include "player/media/SoundChannelListener.h"

namespace coreplayer {

class CorePlayer;
class ScriptObject;

class OlderSoundCompletion final : public ScriptChannelHold, public SoundChannelListener {
public:
    // The channel plays for the Sound from now on; nothing for an object of
    // another kind or a channel that already reports to a script object.
    static void give(CSoundChannel& channel, CorePlayer& player, ScriptObject& sound);

    void soundChannelCompleted(CSoundChannel& channel) override;

private:
    OlderSoundCompletion(CorePlayer& player, ScriptObject& sound)
        : m_player(player), m_sound(std::make_unique<ScriptObjectWeakRoot>(sound))
    {
    }

    CorePlayer& m_player;
    // A root lives in the collector's own memory.
    std::unique_ptr<ScriptObjectWeakRoot> m_sound;
};

} // namespace coreplayer
