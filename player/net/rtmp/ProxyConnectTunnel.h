#pragma once

// A raw tunnel through an HTTP proxy: a CONNECT request on a socket already
// open to the proxy, and the proxy's answer read to the end of its header
// block. The streaming protocol (or TLS) then runs over the socket as if it
// were direct; whatever the proxy sent after its header block is the
// server's first bytes and is read before the socket's.

#include <cstdint>
#include <memory>
#include <string>

#include "player/net/rtmp/RtmpTransport.h"

namespace coreplayer {

class ProxyConnectTunnel {
public:
    static constexpr size_t kHeaderLimit = 8192;
    static constexpr int32_t kReplyTimeoutMs = 10000;

    // Movies before 17 send a space before the request line's CR LF.
    static std::string requestLine(const std::string& host, int32_t port, int32_t swfVersion);
    // The three characters after "HTTP/1.x ", or empty for a reply of fewer
    // than 12 bytes.
    static std::string statusOf(const std::string& head);

    // Writes the request on the socket and reads the proxy's reply; the
    // tunnel for status 200, else none (the socket closed).
    static ProxyTunnelResult open(std::unique_ptr<RtmpTransport> socket, const std::string& host, int32_t port,
                                  int32_t swfVersion);
};

} // namespace coreplayer
