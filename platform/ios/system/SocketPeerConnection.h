#pragma once

// The socket connections the player's factory makes for its socket owners:
// a threaded connection, plain or secured, telling what it reports to the
// owner's events until the owner lets go of it.

#include <utility>

#include "platform/ios/system/SecureSocketConnection.h"
#include "platform/ios/system/ThreadedSocketConnection.h"
#include "player/core/player/SocketConnectionEvents.h"

namespace vyr {

template <class Connection>
class SocketPeer final : public Connection {
public:
    // The connection's own arguments follow the events.
    template <class... Arguments>
    explicit SocketPeer(coreplayer::SocketConnectionEvents& events, Arguments&&... arguments)
        : Connection(std::forward<Arguments>(arguments)...), m_events(&events)
    {
    }

    ~SocketPeer() override { releaseOwner(); }

    // Nothing more reaches the owner, which is told it lets go; the
    // connection is closed and left to the task list.
    void onCancel() override
    {
        releaseOwner();
        Connection::onCancel();
    }

    void onConnectResult(bool failed) override
    {
        if (m_events)
            m_events->onConnectResult(failed);
    }
    void onClosed() override
    {
        if (m_events)
            m_events->onClosed();
    }
    void onOutputProgress(uint32_t bytesLeft, uint32_t bytesSent) override
    {
        if (m_events)
            m_events->onOutputProgress(bytesLeft, bytesSent);
    }
    void onIncomingData(int32_t kind, const uint8_t* data, int32_t length) override
    {
        if (m_events)
            m_events->onIncomingData(kind, data, length);
    }

private:
    void releaseOwner()
    {
        if (coreplayer::SocketConnectionEvents* events = std::exchange(m_events, nullptr))
            events->onConnectionReleased();
    }

    coreplayer::SocketConnectionEvents* m_events;
};

using SocketPeerConnection = SocketPeer<ThreadedSocketConnection>;
using SecureSocketPeerConnection = SocketPeer<SecureSocketConnection>;

} // namespace vyr
