#include "player/swf/DataLoadPlayer.h"

namespace coreplayer {

void DataLoadPlayer::receiveBytes(const uint8_t* data, int32_t length, bool)
{
    if (m_loadError || length < 1)
        return;
    addReceived(length);
    if (!m_bytes.append(data, length))
        m_loadError = kOutOfMemory;
}

} // namespace coreplayer
