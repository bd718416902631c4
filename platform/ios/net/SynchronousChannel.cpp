/*
 * Hands messages in posting order from the transfer's thread to the waiting one. A posted message
 * belongs to the channel until take returns it.
 */
#include "platform/ios/net/SynchronousChannel.h"

#include "player/core/player/NetworkASyncMessageImpl.h"

namespace vyr {

SynchronousChannel::~SynchronousChannel()
{
    for (coreplayer::NetworkASyncMessageImpl* message : m_messages)
        message->discard();
}

void SynchronousChannel::post(coreplayer::NetworkASyncMessageImpl* message)
{
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_messages.push_back(message);
    }
    m_arrived.notify_all();
}

void SynchronousChannel::stop()
{
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_running = false;
    }
    m_arrived.notify_all();
}

coreplayer::NetworkASyncMessageImpl* SynchronousChannel::take()
{
    std::unique_lock<std::mutex> hold(m_lock);
    // Only a message ends the wait early; after stop on an empty queue, null comes when the slice
    // is over.
    m_arrived.wait_for(hold, kSlice, [this] { return !m_messages.empty(); });
    if (m_messages.empty())
        return nullptr;
    coreplayer::NetworkASyncMessageImpl* message = m_messages.front();
    m_messages.pop_front();
    return message;
}

bool SynchronousChannel::running()
{
    const std::lock_guard<std::mutex> hold(m_lock);
    // Stays true while messages are left, so a finish posted just before stop is still taken.
    return m_running || !m_messages.empty();
}

} // namespace vyr
