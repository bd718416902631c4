#pragma once

// Proxy auto-discovery on the local network: the request datagram goes out
// twice by IPv4 broadcast and to the IPv6 all-nodes group, and for the wait
// the connection allows, the answers are read on the connect thread. An
// answer counts only when it comes from this machine, a link-local address
// or a host of one of this machine's IPv4 subnets, echoes the request's
// transaction id (a random one) and names a proxy; only then is it
// acknowledged with one zero byte. At most kMaxAnswers datagrams are read,
// so a flood cannot hold the connection. Discovery runs only for a
// connection whose script asked for it.

#include <sys/socket.h>

#include <cstdint>
#include <string>
#include <vector>

#include "player/net/rtmp/ZqadProxyInfo.h"

namespace vyr {

class ZqadDiscovery {
public:
    static constexpr int32_t kMaxAnswers = 32;
    static constexpr int32_t kDatagramBytes = 1024;

    // Where requests go; empty for the broadcast and the all-nodes group.
    // Tests send to a loopback address only.
    static void setDestinations(std::vector<sockaddr_storage> destinations);

    // The answers within waitMs, in arrival order.
    static std::vector<coreplayer::ZqadProxyInfo> discover(uint16_t port, const std::string& uri, uint16_t zone,
                                                           int32_t waitMs);
    // The chosen answer of discover, false for none.
    static bool discoverOne(uint16_t port, const std::string& uri, uint16_t zone, int32_t waitMs,
                            coreplayer::ZqadProxyInfo& chosen);

    // A source the answers may come from.
    static bool acceptableSource(const sockaddr_storage& source);
};

} // namespace vyr
