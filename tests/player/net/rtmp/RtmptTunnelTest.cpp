// The HTTP tunnel against loopback servers of the tests' own: the paths,
// bodies and sequence numbers it posts, the open reply's rules, the poll
// interval byte, the pipelining header, the address the server names for
// itself, and the end of a session.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/net/rtmp/RtmptTunnel.h"
#include "tests/Eventually.h"
#include "tests/LoopbackHttpServer.h"

namespace rtmptest {
namespace {

using coreplayer::RtmptTunnel;
using vyr::LoopbackHttpServer;
using vyr::RecordedHttpRequest;

// The loopback server answers one request a connection and then closes it,
// so its replies say so: otherwise the client keeps the connection for its
// next post, which then meets the server's close instead of an answer.
std::string tunnelReply(const std::string& body, const std::string& fieldLines = "", int status = 200)
{
    return LoopbackHttpServer::response(status, body, "Connection: close\r\n" + fieldLines);
}

// A server that opens the session "abc" and answers every other post with
// the interval byte and the text given.
void serveSession(LoopbackHttpServer& server, std::string answer = "\x01")
{
    server.respondWith([answer](const RecordedHttpRequest& request) {
        if (request.target == "/zqs/ident2")
            return tunnelReply("", "", 404);
        if (request.target == "/open/1")
            return tunnelReply("abc\n");
        return tunnelReply(answer);
    });
}

std::vector<std::string> targets(const std::vector<RecordedHttpRequest>& requests)
{
    std::vector<std::string> seen;
    for (const RecordedHttpRequest& request : requests)
        seen.push_back(request.target);
    return seen;
}

// The server records a post once it has read it, which may be after the
// client saw it sent.
std::vector<RecordedHttpRequest> requestsOnceThere(const LoopbackHttpServer& server, size_t count)
{
    eventually([&] { return server.requests().size() >= count; });
    return server.requests();
}

// Reads until bytes come or the tunnel fails.
int32_t readSome(RtmptTunnel& tunnel, uint8_t* into, int32_t capacity)
{
    for (int pass = 0; pass < 500; ++pass) {
        if (const int32_t n = tunnel.read(into, capacity))
            return n;
    }
    return 0;
}

TEST(RtmptTunnel, PostsItsPathsWithSequenceNumbersFromZeroAndItsContentType)
{
    LoopbackHttpServer server;
    serveSession(server, "\x01reply");
    RtmptTunnel tunnel(RtmptTunnel::kContentType);
    ASSERT_TRUE(tunnel.open("127.0.0.1", server.port(), false));
    EXPECT_EQ("abc", tunnel.tunnelId());
    EXPECT_EQ("127.0.0.1", tunnel.host());

    const uint8_t hello[] = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(5, tunnel.write(hello, 5));
    uint8_t buffer[64];
    ASSERT_EQ(5, readSome(tunnel, buffer, sizeof buffer));
    EXPECT_EQ("reply", std::string(reinterpret_cast<char*>(buffer), 5));
    EXPECT_EQ(1, tunnel.idle());
    ASSERT_EQ(5, readSome(tunnel, buffer, sizeof buffer));
    EXPECT_EQ(5, tunnel.write(hello, 5));
    ASSERT_EQ(5, readSome(tunnel, buffer, sizeof buffer));
    tunnel.finish();
    EXPECT_EQ("", tunnel.tunnelId());
    EXPECT_EQ(-1, tunnel.write(hello, 5));

    const std::vector<RecordedHttpRequest> requests = requestsOnceThere(server, 6);
    EXPECT_EQ(targets(requests), (std::vector<std::string>{"/zqs/ident2", "/open/1", "/send/abc/0", "/idle/abc/1",
                                                            "/send/abc/2", "/close/abc/3"}));
    for (const RecordedHttpRequest& request : requests) {
        SCOPED_TRACE(request.target);
        EXPECT_EQ("POST", request.method);
        EXPECT_EQ("application/x-zqs", request.header("Content-Type"));
        EXPECT_EQ(request.target.rfind("/send", 0) == 0 ? "hello" : std::string(1, '\0'), request.body);
    }
}

TEST(RtmptTunnel, TheOpenReplyIsAnIdOfAtMostThirtyOneBytesAndALineFeed)
{
    const std::string thirtyOne(31, 'i');
    const struct {
        std::string body;
        bool opens;
    } cases[] = {
        {thirtyOne + "\n", true},
        {thirtyOne + "i", false},
        {std::string(40, 'i'), false},
        {"\n", false},
        {"", false},
        {"id-without-line-feed", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.body);
        LoopbackHttpServer server;
        server.respondAt("/zqs/ident2", tunnelReply("", "", 404));
        server.respondAt("/open/1", tunnelReply(row.body));
        RtmptTunnel tunnel(RtmptTunnel::kContentType);
        EXPECT_EQ(row.opens, tunnel.open("127.0.0.1", server.port(), false));
        EXPECT_EQ(row.opens ? thirtyOne : "", tunnel.tunnelId());
    }
}

TEST(RtmptTunnel, TheMaximumOfPipelinedRequestsIsATerminatedNumberAboveZero)
{
    const struct {
        const char* headers;
        int32_t maximum;
    } cases[] = {
        {"X-RTMPT-Max-Pipelined-Requests: 4\r\n", 4},
        {"Content-Length: 4\r\nx-rtmpt-max-pipelined-requests:   7\r\nServer: s\r\n", 7},
        {"X-RTMPT-Max-Pipelined-Requests: 4\n", 4},
        {"X-RTMPT-Max-Pipelined-Requests: 0\r\n", 1},
        {"X-RTMPT-Max-Pipelined-Requests: -2\r\n", 1},
        {"X-RTMPT-Max-Pipelined-Requests: 4", 1},
        {"Content-Length: 4\r\n", 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.headers);
        EXPECT_EQ(row.maximum, RtmptTunnel::maxPipelinedOf(row.headers));
    }

    // From the open reply itself.
    LoopbackHttpServer server;
    server.respondAt("/open/1", tunnelReply("abc\n", "X-RTMPT-Max-Pipelined-Requests: 4\r\n"));
    RtmptTunnel tunnel("");
    ASSERT_TRUE(tunnel.open("127.0.0.1", server.port(), false));
    EXPECT_EQ(4, tunnel.maxPipelined());
    tunnel.finish();
    EXPECT_EQ(1, tunnel.maxPipelined());
    // Without a content type the posts carry none.
    for (const RecordedHttpRequest& request : server.requests())
        EXPECT_FALSE(request.hasHeader("Content-Type")) << request.target;
}

TEST(RtmptTunnel, TheFirstByteOfAReplySetsThePollIntervalAndAnEvenOneEndsTheTunnel)
{
    const struct {
        uint8_t byte;
        uint32_t ms;
    } intervals[] = {{0x01, 0}, {0x03, 32}, {0x05, 64}, {0x09, 128}, {0x11, 256}, {0x21, 512}, {0xFF, 4064}};
    for (const auto& row : intervals)
        EXPECT_EQ(row.ms, RtmptTunnel::pollIntervalOf(row.byte)) << int(row.byte);

    {
        LoopbackHttpServer server;
        serveSession(server, "\x21" "data");
        RtmptTunnel tunnel(RtmptTunnel::kContentType);
        ASSERT_TRUE(tunnel.open("127.0.0.1", server.port(), false));
        ASSERT_EQ(1, tunnel.idle());
        uint8_t buffer[16];
        ASSERT_EQ(4, readSome(tunnel, buffer, sizeof buffer));
        EXPECT_EQ(512u, tunnel.pollIntervalMs());
    }
    LoopbackHttpServer server;
    serveSession(server, "\x02" "data");
    RtmptTunnel tunnel(RtmptTunnel::kContentType);
    ASSERT_TRUE(tunnel.open("127.0.0.1", server.port(), false));
    ASSERT_EQ(1, tunnel.idle());
    uint8_t buffer[16];
    EXPECT_EQ(-1, readSome(tunnel, buffer, sizeof buffer));
}

TEST(RtmptTunnel, APollIsDueOnlyOnceNoReplyIsPendingAndTheIntervalHasPassed)
{
    LoopbackHttpServer server;
    serveSession(server, "\x01");
    RtmptTunnel tunnel(RtmptTunnel::kContentType);
    int32_t notices = 0;
    tunnel.setPollNotice([&notices] { ++notices; });
    ASSERT_TRUE(tunnel.open("127.0.0.1", server.port(), false));
    uint8_t buffer[16];
    // Interval 0 and nothing pending: due at once.
    EXPECT_EQ(0, tunnel.read(buffer, sizeof buffer));
    EXPECT_EQ(1, notices);
    ASSERT_EQ(1, tunnel.idle());
    // A reply still pending: the idle asks nothing.
    EXPECT_EQ(1, tunnel.pendingCount());
    EXPECT_EQ(0, tunnel.idle());
    EXPECT_EQ(0, tunnel.read(buffer, sizeof buffer));
    EXPECT_EQ(0, tunnel.pendingCount());
    EXPECT_EQ(2, notices);
}

TEST(RtmptTunnel, TheServersOwnAddressIsFollowedOnlyWithinTheUrlHostsKind)
{
    const struct {
        const char* urlHost;
        const char* ident;
        const char* followed;
    } cases[] = {
        {"127.0.0.1", "127.0.0.2", "127.0.0.2"},
        {"127.0.0.1", "203.0.113.9", "203.0.113.9"},
        {"media.example", "203.0.113.9", "203.0.113.9"},
        {"media.example", "::1", "media.example"},
        {"media.example", "127.0.0.1", "media.example"},
        {"media.example", "10.1.2.3", "media.example"},
        {"media.example", "169.254.0.7", "media.example"},
        {"192.168.1.4", "10.1.2.3", "10.1.2.3"},
        {"192.168.1.4", "127.0.0.1", "192.168.1.4"},
        {"203.0.113.1", "0.0.0.0", "203.0.113.1"},
        {"media.example", "2001:db8::5", "[2001:db8:0:0:0:0:0:5]"},
        {"media.example", "not an address", "media.example"},
        {"media.example", "", "media.example"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.urlHost) + " " + row.ident);
        EXPECT_EQ(row.followed, RtmptTunnel::followedHost(row.urlHost, row.ident));
    }
}

TEST(RtmptTunnel, AnIdentAddressCarriesTheWholeSessionAndAFailedOpenThereFallsBack)
{
    LoopbackHttpServer urlServer;
    LoopbackHttpServer named(nullptr, "127.0.0.2", urlServer.port());
    ASSERT_NE(0, named.port()) << "127.0.0.2 has the port taken";
    urlServer.respondAt("/zqs/ident2", tunnelReply("127.0.0.2\n"));
    serveSession(named);
    {
        RtmptTunnel tunnel(RtmptTunnel::kContentType);
        ASSERT_TRUE(tunnel.open("127.0.0.1", urlServer.port(), false));
        EXPECT_EQ("127.0.0.2", tunnel.host());
        EXPECT_EQ(1, tunnel.idle());
        // The end drops a post the server has not read yet.
        requestsOnceThere(named, 2);
        tunnel.finish();
    }
    EXPECT_EQ(targets(urlServer.requests()), (std::vector<std::string>{"/zqs/ident2"}));
    EXPECT_EQ(targets(requestsOnceThere(named, 3)), (std::vector<std::string>{"/open/1", "/idle/abc/0", "/close/abc/1"}));

    // A host name never follows a loopback address.
    LoopbackHttpServer byName;
    byName.respondAt("/zqs/ident2", tunnelReply("127.0.0.2\n"));
    byName.respondAt("/open/1", tunnelReply("xyz\n"));
    RtmptTunnel tunnel(RtmptTunnel::kContentType);
    ASSERT_TRUE(tunnel.open("localhost", byName.port(), false));
    EXPECT_EQ("localhost", tunnel.host());

    // The named address that does not open: once more at the URL's host.
    LoopbackHttpServer refusing;
    refusing.respondAt("/zqs/ident2", tunnelReply("127.0.0.3\n"));
    refusing.respondAt("/open/1", tunnelReply("again\n"));
    RtmptTunnel fallback(RtmptTunnel::kContentType);
    ASSERT_TRUE(fallback.open("127.0.0.1", refusing.port(), false));
    EXPECT_EQ("127.0.0.1", fallback.host());
    EXPECT_EQ("again", fallback.tunnelId());
    EXPECT_EQ(targets(refusing.requests()), (std::vector<std::string>{"/zqs/ident2", "/open/1"}));
}

TEST(RtmptTunnel, TheEndOfASessionDropsTheRepliesStillOutstanding)
{
    LoopbackHttpServer server;
    serveSession(server, "\x01unread");
    RtmptTunnel tunnel(RtmptTunnel::kContentType);
    ASSERT_TRUE(tunnel.open("127.0.0.1", server.port(), false));
    const uint8_t byte[] = {7};
    ASSERT_EQ(1, tunnel.write(byte, 1));
    ASSERT_EQ(1, tunnel.write(byte, 1));
    EXPECT_EQ(2, tunnel.pendingCount());
    tunnel.finish();
    EXPECT_EQ(0, tunnel.pendingCount());
    uint8_t buffer[16];
    EXPECT_EQ(-1, tunnel.read(buffer, sizeof buffer));
    // The sends may be dropped before the server reads them; the close is not.
    EXPECT_TRUE(eventually([&] {
        const auto requests = server.requests();
        return !requests.empty() && requests.back().target == "/close/abc/2";
    }));

    // A close from another thread ends the reads without a post of its own.
    LoopbackHttpServer second;
    serveSession(second);
    RtmptTunnel closed(RtmptTunnel::kContentType);
    ASSERT_TRUE(closed.open("127.0.0.1", second.port(), false));
    closed.close();
    EXPECT_EQ(-1, closed.read(buffer, sizeof buffer));
    EXPECT_EQ(-1, closed.idle());
    EXPECT_EQ(targets(second.requests()), (std::vector<std::string>{"/zqs/ident2", "/open/1"}));
}

TEST(RtmptTunnel, AConnectionClosedWhileTheTunnelOpensOpensNothing)
{
    LoopbackHttpServer server;
    RtmptTunnel tunnel(RtmptTunnel::kContentType, [] { return true; });
    // Stopped before it starts: nothing is posted.
    EXPECT_FALSE(tunnel.open("127.0.0.1", server.port(), false));
    EXPECT_EQ(0u, server.connections());
}

} // namespace
} // namespace rtmptest
