#pragma once

// The transports a connection can run over and the connector that opens
// them. The platform installs its connector; without one every attempt
// fails.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace coreplayer {

class IPAddress;
class RtmfpConnectionOwner;
class RtmfpTransport;

class RtmpTransport {
public:
    virtual ~RtmpTransport() = default;
    // The bytes read; 0 when none are there (after a short pause), -1 at
    // the end or on an error.
    virtual int32_t read(uint8_t* destination, int32_t count) = 0;
    // The bytes accepted; 0 when none can be now, -1 on an error.
    virtual int32_t write(const uint8_t* bytes, int32_t count) = 0;
    // Callable from any thread while another reads or writes.
    virtual void close() = 0;
    // False when the transport cannot tell.
    virtual bool localAddress(IPAddress& address) = 0;
    // The write side's end, on its own thread: what the transport still
    // owes the peer (the HTTP tunnel's "/close").
    virtual void finish() {}
    // A transport that must ask for the peer's bytes (the HTTP tunnel)
    // tells the notice when a poll is due; idle then asks: -1 on failure.
    virtual void setPollNotice(std::function<void()>) {}
    virtual int32_t idle() { return 0; }
};

// A tunnel through a CONNECT proxy, or none.
struct ProxyTunnelResult {
    std::unique_ptr<RtmpTransport> transport;
    // The proxy asked for credentials (status 401); reported to the script.
    bool authFailed = false;
};

// What a tunnel needs of its connection.
struct TunnelOptions {
    std::string contentType;
    // True once the connection closed; asked while the tunnel opens.
    std::function<bool()> stopped;
};

// A proxy that discovery found.
struct DiscoveredProxy {
    std::string host;
    int32_t port = 0;
};

// The TLS result codes of a secure connect.
enum TlsResultCode : int32_t {
    kTlsFailed = 0,
    kTlsApiError = 1,
    kTlsCertificateExpired = 2,
    kTlsCertificateInvalid = 3,
    kTlsPrincipalMismatch = 4,
    kTlsCertificateRevoked = 5,
    kTlsUntrustedSigner = 6,
    kTlsHandshakeFailed = 7,
    kTlsProxyFailed = 8,
    kTlsNotAvailable = 9,
    kTlsConnected = 10,
};

class RtmpConnector {
public:
    virtual ~RtmpConnector() = default;

    virtual std::unique_ptr<RtmpTransport> connectSocket(const std::string& host, int32_t port, bool combine);
    // Sets a TLS result code; the transport only for kTlsConnected. The
    // handshake is given up (kTlsFailed) once stopped() says so; it is
    // asked at least every 50 ms.
    virtual std::unique_ptr<RtmpTransport> connectTls(const std::string& host, int32_t port, bool combine, int32_t& code,
                                                      const std::function<bool()>& stopped);
    virtual bool tlsAvailable() { return true; }
    // TLS over a transport already through a proxy: a TLS result code.
    virtual int32_t startTls(RtmpTransport& transport);
    // Through the system's proxy for the host (its HTTPS one when secure);
    // nothing is sent when none is set. swfVersion shapes the request.
    virtual ProxyTunnelResult connectThroughProxy(const std::string& host, int32_t port, bool secure, int32_t swfVersion);
    virtual std::unique_ptr<RtmpTransport> openTunnel(const std::string& host, int32_t port, bool secure,
                                                      const TunnelOptions& options);
    // The peer-to-peer transport of a connection, serving the owner until
    // it is destroyed; null when the platform has none.
    virtual std::unique_ptr<RtmfpTransport> createRtmfp(RtmfpConnectionOwner& owner);
    // Broadcasts the discovery request and collects answers for waitMs.
    virtual bool discoverProxy(uint16_t port, const std::string& uri, uint16_t zone, int32_t waitMs, DiscoveredProxy& proxy);

    // The platform's, or the one that fails every attempt.
    static RtmpConnector& current();
    // Null brings the failing one back.
    static void install(RtmpConnector* connector);
};

// "NetConnection.Connect..." for a TLS result code, empty for none.
const char* tlsStatusCode(int32_t code);

} // namespace coreplayer
