/*
 * Holds one owned message under a lock: set replaces it and forgets that one was sent, while take
 * hands it out once and from then on reports the sent mark until the next set.
 */
#include "player/net/rtmp/ConnectCommandSlot.h"

namespace coreplayer {

void ConnectCommandSlot::set(MediaMessage* command)
{
    MediaMessage* old = nullptr;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        old = m_command;
        m_command = command;
        m_sent = false;
    }
    // Released after the lock is dropped, so no destructor runs under it.
    if (old)
        old->release();
}

ConnectCommandSlot::Take ConnectCommandSlot::take(MediaMessage*& command)
{
    std::lock_guard<std::mutex> hold(m_lock);
    command = nullptr;
    if (m_command) {
        command = m_command;
        m_command = nullptr;
        m_sent = true;
        return Take::Command;
    }
    return m_sent ? Take::SentMark : Take::Nothing;
}

} // namespace coreplayer
