#pragma once

// The platform's transports for streaming connections: a plain or TLS pair
// of socket streams, the HTTP tunnel over the player's HTTP client, and a
// CONNECT tunnel through the system's HTTP proxy, and proxy discovery on the
// local network, and the peer-to-peer transport over the shell's UDP
// sockets. TLS over a proxy's tunnel keeps the connector's failing slot.

#include "player/net/rtmp/RtmpTransport.h"

namespace vyr {

class CFStreamRtmpConnector final : public coreplayer::RtmpConnector {
public:
    std::unique_ptr<coreplayer::RtmpTransport> connectSocket(const std::string& host, int32_t port, bool combine) override;
    std::unique_ptr<coreplayer::RtmpTransport> connectTls(const std::string& host, int32_t port, bool combine,
                                                          int32_t& code, const std::function<bool()>& stopped) override;
    std::unique_ptr<coreplayer::RtmpTransport> openTunnel(const std::string& host, int32_t port, bool secure,
                                                          const coreplayer::TunnelOptions& options) override;
    coreplayer::ProxyTunnelResult connectThroughProxy(const std::string& host, int32_t port, bool secure,
                                                      int32_t swfVersion) override;
    bool discoverProxy(uint16_t port, const std::string& uri, uint16_t zone, int32_t waitMs,
                       coreplayer::DiscoveredProxy& proxy) override;
    // A peer-to-peer connection over the shell's own UDP sockets.
    std::unique_ptr<coreplayer::RtmfpTransport> createRtmfp(coreplayer::RtmfpConnectionOwner& owner) override;

    static CFStreamRtmpConnector& instance();
};

} // namespace vyr
