/*
 * Keeps the relay's server list and socket and passes the relay client's callbacks on: allocation
 * results go to the connection, outgoing bytes to the socket. The connection is a plain pointer
 * used unchecked, so it must outlive the callbacks.
 */
#include "player/net/p2p/RelaySocketHolder.h"

#include <netinet/in.h>

#include "player/net/p2p/RtmfpConnection.h"
#include "player/net/rtmfp/base/SocketAddress.h"

namespace coreplayer::p2p {

RelaySocketHolder::RelaySocketHolder(RtmfpConnection* connection, std::vector<sockaddr_storage> servers)
    : m_connection(connection), m_servers(std::move(servers))
{
}

int32_t RelaySocketHolder::currentFamily() const
{
    return currentServer().ss_family == AF_INET6 ? rtmfp::SocketAddress::kFamilyIPv6
                                                 : rtmfp::SocketAddress::kFamilyIPv4;
}

void RelaySocketHolder::allocated(rtmfp::TurnClient*, uintptr_t) { m_connection->relayAllocatedNow(); }

void RelaySocketHolder::allocationFailed(rtmfp::TurnClient*, uintptr_t) { m_connection->relayFailed(); }

void RelaySocketHolder::sendToServer(rtmfp::TurnClient*, uintptr_t, const uint8_t* bytes, uint32_t length,
                                     const sockaddr* server, socklen_t serverLength)
{
    // The socket is null after a failed open; bytes sent then are dropped.
    if (socket)
        socket->sendTo(bytes, length, server, serverLength);
}

} // namespace coreplayer::p2p
