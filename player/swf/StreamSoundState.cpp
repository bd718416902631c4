/*
 * Stops a channel still attached, then gives up the counted reference to it.
 */
#include "player/swf/StreamSoundState.h"

#include "player/media/CSoundChannel.h"

namespace coreplayer {

StreamSoundState::~StreamSoundState()
{
    if (!channel)
        return;
    channel->stop();
    channel->release();
}

} // namespace coreplayer
