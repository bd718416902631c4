/*
 * Turns a host and port into an open transport, or into a null pointer or default result when the
 * attempt fails. Plain and TLS connections share one wrapper around CFStreamSocketPair, and the
 * CONNECT tunnel is built on such a plain socket to the proxy. HTTP tunnelling and peer-to-peer
 * connections are left to classes of their own. The caller owns each transport it gets.
 */
#include "platform/ios/system/CFStreamRtmpConnector.h"

#include "platform/ios/system/CFStreamSocketPair.h"
#include "platform/ios/system/PlatformRtmfpNetwork.h"
#include "platform/ios/system/SystemProxySettings.h"
#include "platform/ios/system/ZqadDiscovery.h"
#include "player/net/p2p/RtmfpConnection.h"
#include "player/net/rtmp/ProxyConnectTunnel.h"
#include "player/net/rtmp/RtmptTunnel.h"

namespace vyr {

namespace {

// Fits a socket pair to the transport interface. The pair is opened through pair() before the
// transport is handed out, and destroying the transport closes it, since the pair's destructor
// does.
class SocketTransport final : public coreplayer::RtmpTransport {
public:
    int32_t read(uint8_t* destination, int32_t count) override { return m_pair.read(destination, count); }
    int32_t write(const uint8_t* bytes, int32_t count) override { return m_pair.write(bytes, count); }
    void close() override { m_pair.close(); }
    // The phone's socket streams do not tell their addresses.
    bool localAddress(coreplayer::IPAddress&) override { return false; }

    CFStreamSocketPair& pair() { return m_pair; }

private:
    CFStreamSocketPair m_pair;
};

} // namespace

// The last argument has no effect here. The streams may still be opening when this returns: the
// pair's read waits for them and gives -1 if they fail.
std::unique_ptr<coreplayer::RtmpTransport> CFStreamRtmpConnector::connectSocket(const std::string& host, int32_t port, bool)
{
    auto transport = std::make_unique<SocketTransport>();
    if (!transport->pair().open(host.c_str(), port))
        return nullptr;
    return transport;
}

std::unique_ptr<coreplayer::RtmpTransport> CFStreamRtmpConnector::connectTls(const std::string& host, int32_t port, bool,
                                                                             int32_t& code,
                                                                             const std::function<bool()>& stopped)
{
    auto transport = std::make_unique<SocketTransport>();
    // Blocks until the handshake ends or stopped() says so. The code is set on failure too, so the
    // caller can tell an expired certificate (2) from a lost connection (0) when it gets no
    // transport.
    code = transport->pair().openSecureChecked(host.c_str(), port, stopped);
    if (code != CFStreamSocketPair::kSecureConnection)
        return nullptr;
    return transport;
}

std::unique_ptr<coreplayer::RtmpTransport> CFStreamRtmpConnector::openTunnel(const std::string& host, int32_t port,
                                                                             bool secure,
                                                                             const coreplayer::TunnelOptions& options)
{
    auto tunnel = std::make_unique<coreplayer::RtmptTunnel>(options.contentType, options.stopped);
    if (!tunnel->open(host, port, secure))
        return nullptr;
    return tunnel;
}

coreplayer::ProxyTunnelResult CFStreamRtmpConnector::connectThroughProxy(const std::string& host, int32_t port,
                                                                         bool secure, int32_t swfVersion)
{
    std::string proxyHost;
    int32_t proxyPort = 0;
    // No proxy for this host and a proxy that cannot be reached both give the default result. The
    // secure flag only helps to pick the proxy; the socket to it is plain either way.
    if (!SystemProxySettings::shared().proxyFor(host, secure, proxyHost, proxyPort))
        return {};
    // An IPv6 literal loses its brackets, as the socket wants the bare address: "[::1]" has 5
    // characters, so 3 are taken from index 1, giving "::1". The size test keeps "[]" from
    // becoming an empty host.
    const bool bracketed = proxyHost.size() > 2 && proxyHost.front() == '[';
    auto socket = connectSocket(bracketed ? proxyHost.substr(1, proxyHost.size() - 2) : proxyHost, proxyPort, true);
    if (!socket)
        return {};
    return coreplayer::ProxyConnectTunnel::open(std::move(socket), host, port, swfVersion);
}

bool CFStreamRtmpConnector::discoverProxy(uint16_t port, const std::string& uri, uint16_t zone, int32_t waitMs,
                                          coreplayer::DiscoveredProxy& proxy)
{
    coreplayer::ZqadProxyInfo chosen;
    // The caller's proxy is written only on success and is otherwise left as it was.
    if (!ZqadDiscovery::discoverOne(port, uri, zone, waitMs, chosen))
        return false;
    proxy.host = chosen.host;
    proxy.port = chosen.port;
    return true;
}

std::unique_ptr<coreplayer::RtmfpTransport> CFStreamRtmpConnector::createRtmfp(coreplayer::RtmfpConnectionOwner& owner)
{
    // Shared by every connection and never destroyed: a closing
    // connection's thread may still wait on it while the process exits.
    static PlatformRtmfpNetwork* const network = new PlatformRtmfpNetwork;
    return std::make_unique<coreplayer::p2p::RtmfpConnection>(network, &owner);
}

CFStreamRtmpConnector& CFStreamRtmpConnector::instance()
{
    // Made at the first call; the language lets only one thread build it when several arrive
    // together.
    static CFStreamRtmpConnector connector;
    return connector;
}

} // namespace vyr
