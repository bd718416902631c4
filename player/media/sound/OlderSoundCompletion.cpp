/*
 * Makes one object both the channel's hold, which owns it, and its listener; on completion it
 * calls the script handler if the Sound still lives.
 */
#include "player/media/sound/OlderSoundCompletion.h"

#include "player/core/legacy/LegacyCallbacks.h"
#include "player/core/legacy/ScriptObject.h"

namespace coreplayer {

void OlderSoundCompletion::give(CSoundChannel& channel, CorePlayer& player, ScriptObject& sound)
{
    // A channel with a listener or hold keeps it, so the first taker wins.
    if (sound.kind() != ScriptObject::kSoundKind || channel.listener || channel.scriptHold)
        return;
    auto* completion = new OlderSoundCompletion(player, sound);
    channel.scriptHold.reset(completion);
    channel.listener = completion;
    channel.notifyCompletion = true;
}

void OlderSoundCompletion::soundChannelCompleted(CSoundChannel&)
{
    if (ScriptObject* sound = m_sound->get())
        LegacyCallbacks::callByName(m_player, *sound, "onSoundComplete", {});
}

} // namespace coreplayer
