// The CONNECT tunnel over a socket whose replies the test scripts: the
// request line by SWF version, the statuses that open, the proxy's reply
// read to the end of its header block however it comes, and the bytes
// behind it handed on as the server's.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>

#include "player/net/rtmp/ProxyConnectTunnel.h"

namespace rtmptest {
namespace {

using coreplayer::IPAddress;
using coreplayer::ProxyConnectTunnel;
using coreplayer::ProxyTunnelResult;
using coreplayer::RtmpTransport;

// Gives its reply in pieces of the size given, then ends.
class ScriptedSocket final : public RtmpTransport {
public:
    ScriptedSocket(std::string reply, size_t piece, std::string* written, bool* closed)
        : m_reply(std::move(reply)), m_piece(piece), m_written(written), m_closed(closed)
    {
    }
    int32_t read(uint8_t* destination, int32_t count) override
    {
        if (m_at >= m_reply.size())
            return -1;
        const size_t n = std::min({m_piece, m_reply.size() - m_at, size_t(count)});
        std::memcpy(destination, m_reply.data() + m_at, n);
        m_at += n;
        return int32_t(n);
    }
    int32_t write(const uint8_t* bytes, int32_t count) override
    {
        m_written->append(reinterpret_cast<const char*>(bytes), size_t(count));
        return count;
    }
    void close() override { *m_closed = true; }
    bool localAddress(IPAddress&) override { return false; }

private:
    std::string m_reply;
    size_t m_piece;
    size_t m_at = 0;
    std::string* m_written;
    bool* m_closed;
};

struct Outcome {
    ProxyTunnelResult result;
    std::string written;
    bool closed = false;
};

Outcome throughProxy(const std::string& reply, size_t piece = 4096, int32_t swfVersion = 17)
{
    Outcome outcome;
    auto socket = std::make_unique<ScriptedSocket>(reply, piece, &outcome.written, &outcome.closed);
    outcome.result = ProxyConnectTunnel::open(std::move(socket), "media.example", 1935, swfVersion);
    return outcome;
}

std::string readAll(RtmpTransport& transport)
{
    std::string bytes;
    uint8_t buffer[3];
    for (int32_t n; (n = transport.read(buffer, sizeof buffer)) > 0;)
        bytes.append(reinterpret_cast<const char*>(buffer), size_t(n));
    return bytes;
}

TEST(ProxyConnectTunnel, MoviesBefore17SendASpaceBeforeTheRequestLinesEnd)
{
    EXPECT_EQ("CONNECT media.example:1935 HTTP/1.1 \r\n\r\n", ProxyConnectTunnel::requestLine("media.example", 1935, 16));
    EXPECT_EQ("CONNECT media.example:1935 HTTP/1.1\r\n\r\n", ProxyConnectTunnel::requestLine("media.example", 1935, 17));
    EXPECT_EQ("CONNECT media.example:1935 HTTP/1.1 \r\n\r\n", throughProxy("HTTP/1.1 200 OK\r\n\r\n", 4096, 9).written);
}

TEST(ProxyConnectTunnel, OnlyStatus200OpensAndOnly401IsReported)
{
    const struct {
        const char* reply;
        bool opens;
        bool authFailed;
    } cases[] = {
        {"HTTP/1.0 200 Connection established\r\n\r\n", true, false},
        {"HTTP/1.1 200 OK\r\nProxy-Agent: p\r\n\r\n", true, false},
        {"HTTP/1.1 401 Unauthorized\r\n\r\n", false, true},
        {"HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic\r\n\r\n", false, false},
        {"HTTP/1.1 403 Forbidden\r\n\r\n", false, false},
        {"HTTP/1.1 20\r\n\r\n", false, false},
        // The proxy closes before its header block ends.
        {"HTTP/1.1 200 OK\r\n", false, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.reply);
        const Outcome outcome = throughProxy(row.reply);
        EXPECT_EQ(row.opens, outcome.result.transport != nullptr);
        EXPECT_EQ(row.authFailed, outcome.result.authFailed);
        EXPECT_EQ(!row.opens, outcome.closed);
    }
}

// A reply that comes a byte at a time is read whole, and what follows the
// header block is the server's first bytes, before the socket's own.
TEST(ProxyConnectTunnel, TheReplyIsReadToItsEndAndTheBytesBehindItAreTheServers)
{
    for (const size_t piece : {size_t(1), size_t(7), size_t(4096)}) {
        SCOPED_TRACE(piece);
        Outcome outcome = throughProxy("HTTP/1.1 200 Connection established\r\nVia: p\r\n\r\n\x03server-handshake", piece);
        ASSERT_TRUE(outcome.result.transport);
        EXPECT_EQ("\x03server-handshake", readAll(*outcome.result.transport));
        EXPECT_FALSE(outcome.closed);
    }
}

TEST(ProxyConnectTunnel, AHeaderBlockLongerThan8KiBFails)
{
    const std::string filler = "X-Filler: " + std::string(ProxyConnectTunnel::kHeaderLimit, 'f') + "\r\n";
    EXPECT_FALSE(throughProxy("HTTP/1.1 200 OK\r\n" + filler + "\r\n").result.transport);
    const std::string fits = "X-Filler: " + std::string(ProxyConnectTunnel::kHeaderLimit - 40, 'f') + "\r\n";
    EXPECT_TRUE(throughProxy("HTTP/1.1 200 OK\r\n" + fits + "\r\n").result.transport);
}

} // namespace
} // namespace rtmptest
