/*
 * Passes a player's sound requests on to the process's mixer and does nothing where there is none.
 * tick drives the output, starts waiting channels and lets an idle output close. finishCompleted
 * alone goes without the mixer: it works on the channel it is handed and gives up one reference to
 * it.
 */
#include "player/media/sound/SoundMixPlayerLink.h"

#include "player/core/player/CorePlayer.h"
#include "player/media/CSoundChannel.h"
#include "player/media/SoundChannelListener.h"
#include "player/media/sound/SoundMix.h"

namespace coreplayer {

SoundMixPlayerLink& SoundMixPlayerLink::instance()
{
    static SoundMixPlayerLink link;
    return link;
}

bool SoundMixPlayerLink::tick(CorePlayer& player, int32_t now)
{
    SoundMix* mixer = SoundMix::processMixer();
    if (!mixer || player.soundPaused() || !mixer->isOutputOpen())
        return false;
    if (SoundOutputPlatform* output = mixer->output())
        output->tick(now);
    mixer->startDeferredChannels(&player);
    mixer->closeIfIdle();
    // closeIfIdle may just have closed the output, so its state is asked again instead of relying
    // on the check above.
    return mixer->isOutputOpen() && mixer->hasChannels();
}

void SoundMixPlayerLink::collectCompleted()
{
    if (SoundMix* mixer = SoundMix::processMixer())
        mixer->removeStoppedChannels();
}

void SoundMixPlayerLink::finishCompleted(CSoundChannel* channel, bool notify)
{
    // The listener hears of the end before the release, which may drop the last reference to the
    // channel.
    if (notify && channel->listener)
        channel->listener->soundChannelCompleted(*channel);
    channel->release();
}

void SoundMixPlayerLink::stopChannelsOfPlayer(CorePlayer& player)
{
    if (SoundMix* mixer = SoundMix::processMixer())
        mixer->stopChannelsOfPlayer(&player);
}

void SoundMixPlayerLink::suspendForPlayer(CorePlayer& player)
{
    if (SoundMix* mixer = SoundMix::processMixer())
        mixer->suspendForPlayer(&player);
}

void SoundMixPlayerLink::resumeForPlayer(CorePlayer& player)
{
    if (SoundMix* mixer = SoundMix::processMixer())
        mixer->resumeForPlayer(&player);
}

void SoundMixPlayerLink::detachTimeline(const ScriptThread* timeline)
{
    if (SoundMix* mixer = SoundMix::processMixer())
        mixer->detachTimeline(timeline);
}

} // namespace coreplayer
