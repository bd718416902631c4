#include "player/swf/DebugInfoPlayer.h"

#include "player/swf/LoadSinks.h"
#include "player/swf/ScriptPlayerHandle.h"

namespace coreplayer {

DebugInfoPlayer::DebugInfoPlayer(CorePlayer* player, DebugInfoReader* reader, ScriptPlayerHandle* movie)
    : ScriptPlayer(player), m_reader(reader), m_movie(movie)
{
    if (m_movie)
        m_movie->addRef();
}

void DebugInfoPlayer::receiveBytes(const uint8_t* data, int32_t length, bool fromNetwork)
{
    if (length < 1)
        return;
    addReceived(length);
    pushMovieData(data, length, nullptr, fromNetwork);
}

void DebugInfoPlayer::pushMovieData(const uint8_t* data, int32_t n, bool*, bool)
{
    if (m_loadError)
        return;
    if (!m_bytes.append(data, n))
        m_loadError = kOutOfMemory;
}

void DebugInfoPlayer::loadComplete(bool success, int32_t)
{
    if (success && !m_loadError && m_movie && m_movie->movie())
        m_reader->readDebugInfo(m_bytes.data(), m_bytes.length(), m_movie);
    if (m_movie)
        m_movie->release();
    delete this;
}

} // namespace coreplayer
