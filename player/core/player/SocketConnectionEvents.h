#pragma once

// Who hears a platform socket connection of the player: its owner (a
// script socket's core, a socket policy fetch) is told, on the player
// thread, how the connect ended, what arrived, how the output drains and
// that the peer closed.

#include <cstdint>

namespace coreplayer {

class SocketConnectionEvents {
public:
    virtual ~SocketConnectionEvents() = default;
    virtual void onConnectResult(bool failed) = 0;
    // kind 0 data, 1 an error of the socket (no bytes).
    virtual void onIncomingData(int32_t kind, const uint8_t* data, int32_t length) = 0;
    virtual void onClosed() = 0;
    virtual void onOutputProgress(uint32_t bytesLeft, uint32_t bytesSent) {}
    // The connection was cancelled, by its owner or by the player's
    // teardown, and belongs to the task list now: it is not touched again.
    virtual void onConnectionReleased() = 0;
};

} // namespace coreplayer
