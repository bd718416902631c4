/*
 * Forwards the stage view's two sound calls to the process-wide mixer through one shared,
 * stateless object, and skips stream service while there is no mixer or no player.
 */
#include "platform/ios/player/CTViewSoundMixer.h"

#include "player/core/player/CorePlayer.h"
#include "player/media/sound/SoundMix.h"

namespace vyr {

CTViewSoundMixer& CTViewSoundMixer::instance()
{
    static CTViewSoundMixer mixer;
    return mixer;
}

void CTViewSoundMixer::ensureAudioOutput()
{
    coreplayer::SoundMix::ensureAudioOutput();
}

void CTViewSoundMixer::serviceStreams(coreplayer::CorePlayer* player)
{
    coreplayer::SoundMix* mixer = coreplayer::SoundMix::processMixer();
    if (mixer && player)
        mixer->startDeferredChannels(player);
}

} // namespace vyr
