/*
 * The socket, TLS, proxy, tunnel and peer-to-peer connects all run through attempt, which records
 * a line such as "socket media.example:1936" and succeeds only if the test put the same line into
 * succeeds. The transport it makes is a QuietTransport, which accepts and counts writes until it
 * is closed. Tests set succeeds, localAddress and tlsCode before they connect and read attempts,
 * discoveries and urls afterwards.
 */
#pragma once

// A connector that records every transport attempt and lets the ones the
// test names succeed, with transports that read nothing until closed.

#include <chrono>
#include <set>
#include <thread>

#include "RtmpDoubles.h"

namespace rtmptest {

class QuietTransport : public RtmpTransport {
public:
    explicit QuietTransport(std::string local = "") : m_local(std::move(local)) {}
    int32_t read(uint8_t*, int32_t) override
    {
        // After a close the caller gets -1, before it 0 bytes. The 1 ms sleep keeps a read loop
        // from spinning.
        if (closed)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 0;
    }
    int32_t write(const uint8_t*, int32_t count) override
    {
        if (closed)
            return -1;
        written += count;
        return count;
    }
    void close() override { closed = true; }
    bool localAddress(IPAddress& address) override
    {
        // An empty text plays a transport that can't tell its address; text that doesn't parse as
        // an address literal gives false as well.
        return !m_local.empty() && parseAddressLiteral(address, m_local.c_str(), false);
    }
    // Atomic, since a close or a look at the count may come from a thread other than the one that
    // reads or writes.
    std::atomic<bool> closed{false};
    std::atomic<int64_t> written{0};

private:
    std::string m_local;
};

class RecordingConnector : public RtmpConnector {
public:
    std::unique_ptr<RtmpTransport> connectSocket(const std::string& host, int32_t port, bool) override
    {
        return attempt("socket", host, port);
    }
    std::unique_ptr<RtmpTransport> connectTls(const std::string& host, int32_t port, bool, int32_t& code,
                                               const std::function<bool()>&) override
    {
        auto transport = attempt("tls", host, port);
        // The code follows the outcome: a refused attempt reports tlsCode, which a test can change
        // from kTlsFailed to play another failure.
        code = transport ? kTlsConnected : tlsCode;
        return transport;
    }
    ProxyTunnelResult connectThroughProxy(const std::string& host, int32_t port, bool secure, int32_t) override
    {
        ProxyTunnelResult result;
        result.transport = attempt(secure ? "connect-tls" : "connect", host, port);
        return result;
    }
    int32_t startTls(RtmpTransport&) override { return kTlsConnected; }
    std::unique_ptr<RtmpTransport> openTunnel(const std::string& host, int32_t port, bool secure,
                                              const TunnelOptions&) override
    {
        return attempt(secure ? "tunnel-https" : "tunnel", host, port);
    }
    // Each connect of the one peer-to-peer transport is an attempt.
    class RecordingPeer : public RtmfpTransport {
    public:
        explicit RecordingPeer(RecordingConnector& connector) : m_connector(connector) {}
        bool connect(const std::string& host, int32_t port, const std::string& url) override
        {
            m_connector.urls.push_back(url);
            // The transport of a successful attempt serves only as a yes and is destroyed at once;
            // no bytes pass through it.
            return m_connector.attempt("rtmfp", host, port) != nullptr;
        }
        int32_t run() override { return 0; }
        bool requestStop() override { return true; }
        std::string nearId() const override { return {}; }
        std::string farId() const override { return {}; }
        std::string nearNonce() const override { return {}; }
        std::string farNonce() const override { return {}; }
        void outputQueued() override {}
        void announcePeerInfo() override {}

    private:
        RecordingConnector& m_connector;
    };
    std::unique_ptr<RtmfpTransport> createRtmfp(RtmfpConnectionOwner&) override
    {
        ++peersMade;
        return std::make_unique<RecordingPeer>(*this);
    }
    bool discoverProxy(uint16_t port, const std::string& uri, uint16_t zone, int32_t waitMs, DiscoveredProxy& proxy) override
    {
        discoveries.push_back("discover " + std::to_string(port) + " " + uri + " " + std::to_string(zone) + " "
                              + std::to_string(waitMs));
        // An empty host plays a search that finds nothing: the caller's proxy is left as it was
        // and the result is false.
        if (!discovered.host.empty())
            proxy = discovered;
        return !discovered.host.empty();
    }

    std::unique_ptr<RtmpTransport> attempt(const char* kind, const std::string& host, int32_t port)
    {
        std::string line = std::string(kind) + " " + host + ":" + std::to_string(port);
        attempts.push_back(line);
        // The whole line must match, kind and port included: "tls a:443" in succeeds does not let
        // "socket a:443" through.
        if (!succeeds.count(line))
            return nullptr;
        // The transport copies localAddress here, so a later change of the field reaches only
        // later transports.
        auto transport = std::make_unique<QuietTransport>(localAddress);
        last = transport.get();
        return transport;
    }

    std::vector<std::string> attempts;
    std::vector<std::string> discoveries;
    std::vector<std::string> urls;
    int32_t peersMade = 0;
    std::set<std::string> succeeds;
    DiscoveredProxy discovered;
    int32_t tlsCode = kTlsFailed;
    std::string localAddress;
    // Not owned: usable only while the connection keeps the transport it was given.
    QuietTransport* last = nullptr;
};

// Ports no test binds.
inline NetConnectionIO::DefaultPorts testPorts()
{
    NetConnectionIO::DefaultPorts ports;
    ports.rtmp = 11935;
    ports.https = 10443;
    ports.http = 10080;
    return ports;
}

} // namespace rtmptest
