/*
 * Forwards the connection's notices to an events object that it does not own. The pointer lasts
 * until releaseOwner clears it, on cancel or destruction; from then on the notices are dropped.
 */
#include "platform/ios/system/SocketPeerConnection.h"

#include <utility>

namespace vyr {

SocketPeerConnection::SocketPeerConnection(coreplayer::PlayerAsyncTaskList& list, coreplayer::CorePlayer* player,
                                           coreplayer::SocketConnectionEvents& events)
    : ThreadedSocketConnection(list, player), m_events(&events)
{
}

SocketPeerConnection::SocketPeerConnection(coreplayer::PlayerAsyncTaskList& list, coreplayer::CorePlayer* player,
                                           coreplayer::SocketConnectionEvents& events, int acceptedFd)
    : ThreadedSocketConnection(list, player, acceptedFd), m_events(&events)
{
}

SocketPeerConnection::~SocketPeerConnection()
{
    releaseOwner();
}

// The pointer is cleared before the call, so the owner hears of the release once, even when a
// cancel is followed by the destructor or the callback leads back here.
void SocketPeerConnection::releaseOwner()
{
    if (coreplayer::SocketConnectionEvents* events = std::exchange(m_events, nullptr))
        events->onConnectionReleased();
}

// The owner is released first, so nothing the base class reports while cancelling can reach it.
void SocketPeerConnection::onCancel()
{
    releaseOwner();
    ThreadedSocketConnection::onCancel();
}

void SocketPeerConnection::onConnectResult(bool failed)
{
    if (m_events)
        m_events->onConnectResult(failed);
}

void SocketPeerConnection::onClosed()
{
    if (m_events)
        m_events->onClosed();
}

void SocketPeerConnection::onOutputProgress(uint32_t bytesLeft, uint32_t bytesSent)
{
    if (m_events)
        m_events->onOutputProgress(bytesLeft, bytesSent);
}

void SocketPeerConnection::onIncomingData(int32_t kind, const uint8_t* data, int32_t length)
{
    if (m_events)
        m_events->onIncomingData(kind, data, length);
}

} // namespace vyr
