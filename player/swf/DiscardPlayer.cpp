#include "player/swf/DiscardPlayer.h"

namespace coreplayer {

void DiscardPlayer::receiveBytes(const uint8_t* data, int32_t length, bool)
{
    if (length < 1)
        return;
    addReceived(length);
    bufferSniffBytes(data, length);
}

} // namespace coreplayer
