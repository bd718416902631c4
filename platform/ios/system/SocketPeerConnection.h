#pragma once

// The socket connection the player's factory makes for its socket owners:
// the threaded connection, telling what it reports to the owner's events
// until the owner lets go of it.

#include "platform/ios/system/ThreadedSocketConnection.h"
#include "player/core/player/SocketConnectionEvents.h"

namespace vyr {

class SocketPeerConnection final : public ThreadedSocketConnection {
public:
    SocketPeerConnection(coreplayer::PlayerAsyncTaskList& list, coreplayer::CorePlayer* player,
                         coreplayer::SocketConnectionEvents& events);
    // Over an accepted descriptor, open from the start.
    SocketPeerConnection(coreplayer::PlayerAsyncTaskList& list, coreplayer::CorePlayer* player,
                         coreplayer::SocketConnectionEvents& events, int acceptedFd);

    ~SocketPeerConnection() override;

    // Nothing more reaches the owner, which is told it lets go; the
    // connection is closed and left to the task list.
    void onCancel() override;

    void onConnectResult(bool failed) override;
    void onClosed() override;
    void onOutputProgress(uint32_t bytesLeft, uint32_t bytesSent) override;
    void onIncomingData(int32_t kind, const uint8_t* data, int32_t length) override;

private:
    void releaseOwner();

    coreplayer::SocketConnectionEvents* m_events;
};

} // namespace vyr
