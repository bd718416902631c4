/*
 * Supplies the connector that fails every attempt, the process-wide slot for an installed one, and
 * the mapping from TLS results to script status codes. Callers go through current, which falls
 * back to the failing connector while the slot is null.
 */
#include "player/net/rtmp/RtmpTransport.h"

#include <atomic>

#include "player/net/rtmp/RtmfpTransport.h"

namespace coreplayer {

namespace {

// Not owned: an installed connector must outlive every use of the reference current returned.
std::atomic<RtmpConnector*> g_installed{nullptr};

} // namespace

std::unique_ptr<RtmpTransport> RtmpConnector::connectSocket(const std::string&, int32_t, bool)
{
    return nullptr;
}

std::unique_ptr<RtmpTransport> RtmpConnector::connectTls(const std::string&, int32_t, bool, int32_t& code,
                                                         const std::function<bool()>&)
{
    // Set on failure too, so the caller does not read a leftover value.
    code = kTlsFailed;
    return nullptr;
}

int32_t RtmpConnector::startTls(RtmpTransport&)
{
    return kTlsFailed;
}

ProxyTunnelResult RtmpConnector::connectThroughProxy(const std::string&, int32_t, bool, int32_t)
{
    return {};
}

std::unique_ptr<RtmpTransport> RtmpConnector::openTunnel(const std::string&, int32_t, bool, const TunnelOptions&)
{
    return nullptr;
}

std::unique_ptr<RtmfpTransport> RtmpConnector::createRtmfp(RtmfpConnectionOwner&)
{
    return nullptr;
}

bool RtmpConnector::discoverProxy(uint16_t, const std::string&, uint16_t, int32_t, DiscoveredProxy&)
{
    return false;
}

RtmpConnector& RtmpConnector::current()
{
    static RtmpConnector failing;
    // The acquire pairs with the release in install, so a thread that sees the pointer also sees
    // the connector fully built.
    RtmpConnector* installed = g_installed.load(std::memory_order_acquire);
    return installed ? *installed : failing;
}

void RtmpConnector::install(RtmpConnector* connector)
{
    g_installed.store(connector, std::memory_order_release);
}

const char* tlsStatusCode(int32_t code)
{
    switch (code) {
    case kTlsApiError:
        return "NetConnection.Connect.CertificateAPIError";
    case kTlsCertificateExpired:
        return "NetConnection.Connect.CertificateExpired";
    case kTlsCertificateInvalid:
        return "NetConnection.Connect.CertificateInvalid";
    case kTlsPrincipalMismatch:
        return "NetConnection.Connect.CertificatePrincipalMismatch";
    case kTlsCertificateRevoked:
        return "NetConnection.Connect.CertificateRevoked";
    case kTlsUntrustedSigner:
        return "NetConnection.Connect.CertificateUntrustedSigner";
    case kTlsHandshakeFailed:
        return "NetConnection.Connect.SSLHandshakeFailed";
    case kTlsNotAvailable:
        return "NetConnection.Connect.SSLNotAvailable";
    // kTlsFailed, kTlsProxyFailed and kTlsConnected end here as well, so an empty string does not
    // by itself mean success.
    default:
        return "";
    }
}

} // namespace coreplayer
