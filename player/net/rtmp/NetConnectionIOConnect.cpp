/*
 * Sets up an outgoing connection on a detached thread of its own. Settings and target go into
 * m_parameters, then connectProcedure uses a discovered proxy or works through a series of
 * transports, each attempt made by connectTransport. Success leaves the transport in m_transport,
 * or in m_peer for RTMFP, and hands over the waiting connect command; the same thread then becomes
 * the write pump or the RTMFP loop. A failed procedure sets a close reason instead.
 */
#include "player/net/rtmp/NetConnectionIO.h"

#include <sched.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "player/net/rtmp/ConnectCommandSlot.h"
#include "player/net/rtmp/RtmpConnectionCore.h"

namespace coreplayer {

namespace {

// Drops the fraction toward zero and limits the value before the cast, which would be undefined
// outside the int32_t range: 2.9 gives 2, -2.9 gives -2 and 1e12 gives INT32_MAX. NaN and the
// infinities give 0.
int32_t truncatedNumber(double value)
{
    if (!std::isfinite(value))
        return 0;
    return int32_t(std::clamp(std::trunc(value), double(INT32_MIN), double(INT32_MAX)));
}

// A boolean, or a number that is true when not zero; else the default.
bool flagSetting(const RtmpSetting& setting)
{
    if (setting.kind == RtmpSetting::Kind::Boolean)
        return setting.boolean;
    if (setting.kind == RtmpSetting::Kind::Number)
        return setting.number != 0;
    return false;
}

int32_t numberSetting(const RtmpSetting& setting, int32_t fallback)
{
    return setting.kind == RtmpSetting::Kind::Number ? truncatedNumber(setting.number) : fallback;
}

bool isLocalHost(const std::string& host)
{
    return strcasecmp(host.c_str(), "localhost") == 0 || strcasecmp(host.c_str(), "127.0.0.1") == 0
        || strcasecmp(host.c_str(), "::1") == 0;
}

} // namespace

// Each comparison covers the whole text and ignores case, so "connect" cannot match "CONNECTOnly"
// and the order of the tests does not matter. Unknown or empty text gives kProxyNone.
int32_t proxyTypeCode(const std::string& text)
{
    if (strcasecmp(text.c_str(), "HTTP") == 0)
        return kProxyHttp;
    if (strcasecmp(text.c_str(), "CONNECT") == 0)
        return kProxyConnect;
    if (strcasecmp(text.c_str(), "best") == 0)
        return kProxyBest;
    if (strcasecmp(text.c_str(), "CONNECTOnly") == 0)
        return kProxyConnectOnly;
    return kProxyNone;
}

void NetConnectionIO::readSettings()
{
    RtmpConnectionCore& core = *m_core;
    const RtmpSetting contentType = core.setting("contentType");
    if (contentType.kind == RtmpSetting::Kind::String)
        m_contentType = contentType.text;
    const RtmpSetting proxy = core.setting("proxyType");
    core.setProxyType(proxy.kind == RtmpSetting::Kind::String ? proxyTypeCode(proxy.text) : kProxyNone);
    m_combine = flagSetting(core.setting("combinePackets"));
    m_parameters.discoveryPort = numberSetting(core.setting("zqadPort"), 67);
    const RtmpSetting uri = core.setting("uri");
    m_parameters.uri = uri.kind == RtmpSetting::Kind::String ? uri.text : std::string();
    m_parameters.zone = numberSetting(core.setting("zqadZone"), -1);
    m_parameters.discoveryOnly = flagSetting(core.setting("zqadOnly"));
    // Needs discoveryOnly to be read first: the default wait is 250 when it is set, else 100.
    m_parameters.waitMs = numberSetting(core.setting("zqadWait"), m_parameters.discoveryOnly ? 250 : 100);
    m_parameters.swfVersion = core.contentVersion();
    const RtmpSetting turnProxy = core.setting("RTMFPTURNProxy");
    m_parameters.turnProxy = turnProxy.kind == RtmpSetting::Kind::String ? turnProxy.text : std::string();
}

void NetConnectionIO::prepareConnection(const std::string& host, int32_t port, int32_t kind)
{
    if (m_core)
        readSettings();
    m_parameters.host = host;
    m_parameters.port = port;
    m_parameters.kind = kind;
}

// Returns 1 once the thread is launched, which says nothing about the connection itself. The
// parameters and m_connectRunning are set before the thread exists, so it starts with complete
// values. The captured shared pointer keeps the object alive for the detached thread, so a
// shared_ptr must already own the object.
int32_t NetConnectionIO::startConnection(const std::string& host, int32_t port, int32_t kind)
{
    prepareConnection(host, port, kind);
    m_connectRunning = true;
    std::thread([self = shared_from_this()] {
        pthread_setname_np(pthread_self(), "NetConnection");
        if (self->connectProcedure()) {
            if (self->m_rtmfp)
                self->runRtmfp();
            else
                self->writePump();
        }
        self->threadEnded(self->m_connectRunning);
    }).detach();
    wake();
    return 1;
}

int32_t NetConnectionIO::proxyType()
{
    std::lock_guard<std::recursive_mutex> hold(m_readLock);
    return m_core && isOpen() ? m_core->proxyType() : kProxyNone;
}

bool NetConnectionIO::connectProcedure()
{
    if (!m_connector)
        m_connector = &RtmpConnector::current();
    const ConnectParameters& p = m_parameters;
    // Kept apart from port, which may be replaced by a default: -1 here still tells the later
    // steps that the caller chose no port and that other ports may be tried.
    const int32_t requestedPort = p.port;
    int32_t port = p.port;
    if (port == -1) {
        if (p.kind == kTransportRtmp || p.kind == kTransportRtmfp)
            port = m_ports.rtmp;
        else if (p.kind == kTransportRtmpt)
            port = m_ports.http;
        else if (p.kind == kTransportRtmps)
            port = m_ports.https;
    }
    bool connected = false;
    bool tried = false;
    if (p.zone != -1 && !isLocalHost(p.host)) {
        DiscoveredProxy proxy;
        if (m_connector->discoverProxy(uint16_t(p.discoveryPort), p.uri, uint16_t(p.zone), p.waitMs, proxy)) {
            requestClose(0);
            if (connectTransport(proxy.host, proxy.port, p.kind, false, false)) {
                m_proxy = proxy;
                m_hasProxy = true;
                connected = true;
                tried = true;
            }
        } else if (p.discoveryOnly) {
            setCloseReason(1);
            return false;
        }
    }
    if (!tried) {
        connected = tryTransports(p.host, port, requestedPort, p.kind);
        // Last resort for RTMP without a requested port: once the plain socket attempts have
        // failed, the HTTP tunnel is tried on the http port.
        if (!connected && requestedPort == -1 && p.kind == kTransportRtmp)
            connected = connectTransport(p.host, m_ports.http, kTransportRtmpt, false, false);
    }
    if (!connected || !isOpen()) {
        setCloseReason(1);
        return false;
    }
    handOverConnectCommand();
    // The peer-to-peer transport reads and writes on its own loop.
    if (!m_rtmfp)
        startReadThread();
    sched_yield();
    return true;
}

// Tries the routes in a fixed order and stops at the first success. RTMPS with kProxyBest tries
// TLS directly, then TLS through CONNECT, then the secure HTTP tunnel. RTMP with kProxyNone and no
// requested port tries the given port, then the https port, then the http port, each over a plain
// socket. With kProxyConnectOnly the CONNECT route is the single attempt.
bool NetConnectionIO::tryTransports(const std::string& host, int32_t port, int32_t requestedPort, int32_t kind)
{
    const int32_t proxy = proxyType();
    const bool connectProxy = proxy == kProxyConnect || proxy == kProxyBest;
    const bool tlsThroughProxy = kind == kTransportRtmps && (connectProxy || proxy == kProxyConnectOnly);
    bool first = false;
    if (kind == kTransportRtmpt && connectProxy)
        first = connectTransport(host, port, kTransportRtmp, false, true);
    if (proxy == kProxyConnectOnly)
        return connectTransport(host, port, kind, tlsThroughProxy, true);
    if (first)
        return true;
    bool result = connectTransport(host, port, kind, tlsThroughProxy, false);
    if (!result && kind != kTransportRtmpt && connectProxy)
        result = connectTransport(host, port, kind, tlsThroughProxy, true);
    if (!result && proxy == kProxyBest && kind == kTransportRtmps)
        result = connectTransport(host, port, kTransportRtmps, false, false);
    if (!result && requestedPort == -1 && kind == kTransportRtmp) {
        result = connectTransport(host, m_ports.https, kTransportRtmp, false, false);
        if (!result)
            result = connectTransport(host, m_ports.http, kTransportRtmp, false, false);
    }
    return result;
}

// The previous transport is destroyed while m_transportLock is held, and this mutex is not
// recursive, so a transport's destructor must not reach code that takes the lock.
void NetConnectionIO::adoptTransport(std::unique_ptr<RtmpTransport> transport)
{
    std::lock_guard<std::mutex> hold(m_transportLock);
    m_transport = std::move(transport);
}

// Makes one attempt; a failure leaves m_transport as it was. m_tunnelMode and m_secure are cleared
// first so that nothing carries over from an earlier attempt: mode 1 marks the HTTP tunnel, 2 the
// secure one and 3 a socket through CONNECT.
bool NetConnectionIO::connectTransport(const std::string& host, int32_t port, int32_t kind, bool tlsSocket, bool throughConnect)
{
    if (!isOpen())
        return false;
    m_tunnelMode = 0;
    m_secure = false;
    switch (kind) {
    case kTransportRtmp: {
        m_chunkLimit = kSocketChunkLimit;
        auto transport = throughConnect ? proxyTunnel(host, port, false)
                                        : m_connector->connectSocket(host, port, m_combine);
        if (!transport)
            return false;
        if (throughConnect)
            m_tunnelMode = 3;
        adoptTransport(std::move(transport));
        return true;
    }
    case kTransportRtmps:
        if (tlsSocket)
            return connectTls(host, port, throughConnect);
        [[fallthrough]];
    case kTransportRtmpt: {
        m_chunkLimit = kTunnelChunkLimit;
        const bool secure = kind == kTransportRtmps;
        TunnelOptions options;
        options.contentType = m_contentType;
        options.stopped = [this] { return !isOpen(); };
        auto tunnel = m_connector->openTunnel(host, port, secure, options);
        if (!tunnel)
            return false;
        m_tunnelMode = secure ? 2 : 1;
        // The transport is the object's own: the notice cannot outlive it.
        tunnel->setPollNotice([this] {
            // The flag goes up before the wake-up. In the other order the pump could wake, find no
            // poll due and go back to waiting.
            m_pollDue = true;
            m_wake.set();
        });
        adoptTransport(std::move(tunnel));
        return true;
    }
    case kTransportRtmfp: {
        RtmfpTransport* peer = nullptr;
        {
            // The lock covers making and reading m_peer but not connect, so a slow connect does
            // not hold up other users of the lock. A later attempt reuses the same peer.
            std::lock_guard<std::mutex> hold(m_transportLock);
            if (!m_peer)
                m_peer = m_connector->createRtmfp(*this);
            peer = m_peer.get();
        }
        if (!peer || !peer->connect(host, port, m_parameters.uri))
            return false;
        // The peer-to-peer transport runs its own I/O: neither pump runs.
        m_rtmfp = true;
        return true;
    }
    default:
        return false;
    }
}

std::unique_ptr<RtmpTransport> NetConnectionIO::proxyTunnel(const std::string& host, int32_t port, bool secure)
{
    ProxyTunnelResult result = m_connector->connectThroughProxy(host, port, secure, m_parameters.swfVersion);
    if (result.authFailed) {
        std::lock_guard<std::recursive_mutex> hold(m_readLock);
        if (m_core)
            m_core->queueStatusCode("NetConnection.Connect.ProxyAuthFailed");
    }
    return std::move(result.transport);
}

// Success needs both kTlsConnected and a transport. Otherwise the code is turned into a status for
// the core, unless its text is empty. Unavailable TLS returns earlier and queues nothing.
bool NetConnectionIO::connectTls(const std::string& host, int32_t port, bool throughConnect)
{
    if (!m_connector->tlsAvailable())
        return false;
    int32_t code = kTlsFailed;
    std::unique_ptr<RtmpTransport> transport;
    if (throughConnect) {
        transport = proxyTunnel(host, port, true);
        if (!transport) {
            code = kTlsProxyFailed;
        } else {
            code = m_connector->startTls(*transport);
            if (code != kTlsConnected) {
                transport->close();
                transport.reset();
            }
        }
    } else {
        transport = m_connector->connectTls(host, port, m_combine, code, [this] { return !isOpen(); });
    }
    if (code == kTlsConnected && transport) {
        m_secure = true;
        if (throughConnect)
            m_tunnelMode = 3;
        adoptTransport(std::move(transport));
        return true;
    }
    const char* status = tlsStatusCode(code);
    std::lock_guard<std::recursive_mutex> hold(m_readLock);
    if (*status && m_core)
        m_core->queueStatusCode(status);
    return false;
}

// Picks the discovery command when a discovered proxy was connected, else the plain one. Both
// members are cleared first, so a second call cannot release or send either again. The unused
// message is released, and so is the chosen one if the core is gone.
void NetConnectionIO::handOverConnectCommand()
{
    MediaMessage* taken = m_hasProxy ? m_discoveryCommand : m_plainCommand;
    MediaMessage* other = m_hasProxy ? m_plainCommand : m_discoveryCommand;
    m_plainCommand = nullptr;
    m_discoveryCommand = nullptr;
    if (other)
        other->release();
    std::lock_guard<std::recursive_mutex> hold(m_readLock);
    if (taken && m_core)
        m_core->connectCommand().set(taken);
    else if (taken)
        taken->release();
    wake();
}

} // namespace coreplayer
