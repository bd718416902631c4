#include "player/swf/NetStreamDownloadPlayer.h"

#include "player/swf/LoadSinks.h"

namespace coreplayer {

void NetStreamDownloadPlayer::receiveBytes(const uint8_t* data, int32_t length, bool fromNetwork)
{
    if (length < 1)
        return;
    addReceived(length);
    pushMovieData(data, length, nullptr, fromNetwork);
}

void NetStreamDownloadPlayer::pushMovieData(const uint8_t* data, int32_t n, bool*, bool)
{
    if (m_source)
        m_source->feed(data, n, m_bytesTotal);
}

void NetStreamDownloadPlayer::loadComplete(bool, int32_t)
{
    if (m_source)
        m_source->end(m_bytesTotal);
    delete this;
}

} // namespace coreplayer
