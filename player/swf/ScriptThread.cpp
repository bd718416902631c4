#include "player/swf/ScriptThread.h"

#include "player/swf/ScriptPlayer.h"

namespace coreplayer {

void ScriptThread::resetTimeline()
{
    m_stream.setPosition(m_firstTagPosition);
    m_stream.clearError();
    m_stream.resetBits();
}

SCharacter* ScriptThread::findExport(const char* name) const
{
    SCharacter* found = m_movie ? m_movie->findExport(name) : nullptr;
    if (!found && m_hostMovie)
        found = m_hostMovie->findExport(name);
    return found;
}

} // namespace coreplayer
