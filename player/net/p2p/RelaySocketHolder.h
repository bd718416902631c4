#pragma once

// The relay's side of a peer-to-peer connection: the TURN server's
// resolved addresses with the one in use, the relay's UDP socket, and the
// relay client's host callbacks, which it hands to its connection.

#include <sys/socket.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "player/net/p2p/RtmfpNetworkPlatform.h"
#include "player/net/rtmfp/TurnClient.h"
#include "player/net/rtmfp/base/RefObject.h"

namespace coreplayer::p2p {

class RtmfpConnection;

class RelaySocketHolder : public rtmfp::RefObject, public rtmfp::TurnClientCallbacks {
public:
    RelaySocketHolder(RtmfpConnection* connection, std::vector<sockaddr_storage> servers);

    void allocated(rtmfp::TurnClient* client, uintptr_t userData) override;
    void allocationFailed(rtmfp::TurnClient* client, uintptr_t userData) override;
    void sendToServer(rtmfp::TurnClient* client, uintptr_t userData, const uint8_t* bytes, uint32_t length,
                      const sockaddr* server, socklen_t serverLength) override;

    const sockaddr_storage& currentServer() const { return m_servers[m_current]; }
    // The library's family (2 or 30) of the server in use.
    int32_t currentFamily() const;
    // After the last entry the first comes again.
    void moveToNextServer() { m_current = (m_current + 1) % m_servers.size(); }
    std::unique_ptr<RtmfpDatagramSocket> socket;

private:
    RtmfpConnection* m_connection;
    std::vector<sockaddr_storage> m_servers;
    size_t m_current = 0;
};

} // namespace coreplayer::p2p
