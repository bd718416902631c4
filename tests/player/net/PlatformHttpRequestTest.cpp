// The player's own HTTP client against a loopback server: the request it
// writes, streamed and synchronous responses, cookies, time-outs, TLS, and
// what the transport refuses or sends through a proxy.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "host/runloop/VirtualClock.h"
#include "player/net/PlatformHttpRequest.h"
#include "tests/Eventually.h"
#include "tests/LoopbackHttpServer.h"
#include "tests/TestCertificates.h"

namespace coreplayer {
namespace {

using vyr::LoopbackHttpServer;
using vyr::RecordedHttpRequest;
using vyr::TestCertificates;

// Sends a request in the streamed mode and waits for its end.
void sendAndWait(PlatformHttpRequest& request, const std::string& url, const char* headerText,
                 const std::string& body = "", const char* method = "GET")
{
    ASSERT_TRUE(request.buildRequest(url.c_str(), headerText, body.size(), method));
    request.appendBody(body.data(), body.size());
    ASSERT_EQ(0, request.sendStreamed());
    ASSERT_TRUE(eventually([&] { return request.streamEnded(); }));
}

// Names as sent, without those the transport adds (Host) or the cookie store.
std::vector<std::string> namesBesideHostAndCookie(const RecordedHttpRequest& request)
{
    std::vector<std::string> names;
    for (const std::string& name : request.headerNames()) {
        if (name != "Host" && name != "Cookie")
            names.push_back(name);
    }
    return names;
}

struct HeaderOrderCase {
    const char* headerText;
    std::vector<std::string> names;
    const char* userAgent;
    const char* contentType;
};

TEST(PlatformHttpRequest, HeadersGoInOrderAndALaterOneOfTheSameNameReplacesTheEarlier)
{
    const std::vector<std::string> defaults{"Connection", "User-Agent", "x-zephyl-version", "Accept-Types"};
    const HeaderOrderCase cases[] = {
        {"", {"Connection", "User-Agent", "x-zephyl-version", "Accept-Types", "Content-Length"},
         PlatformHttpRequest::kUserAgent, ""},
        {"text/plain\r\nUser-Agent: custom agent\r\nX-One:  1\r\nno colon\r\nContent-Length: 99\r\nX-Empty:",
         {"Connection", "User-Agent", "x-zephyl-version", "Accept-Types", "Content-Type", "X-One", "Content-Length", "X-Empty"},
         "custom agent", "text/plain"},
        {"\nAccept: a/b\ncontent-length: 1", {"Connection", "User-Agent", "x-zephyl-version", "Accept-Types", "Accept", "content-length"},
         PlatformHttpRequest::kUserAgent, ""},
    };
    for (const HeaderOrderCase& c : cases) {
        SCOPED_TRACE(c.headerText);
        LoopbackHttpServer server;
        server.respond(LoopbackHttpServer::response(200, "ok"));
        PlatformHttpRequest request(nullptr);
        request.setServer("127.0.0.1", server.port(), false);
        ASSERT_TRUE(request.createRequest("/up?x=1", c.headerText, 5, "POST"));
        request.appendBody("hello", 5);
        ASSERT_EQ(0, request.sendStreamed());
        ASSERT_TRUE(eventually([&] { return request.streamEnded(); }));
        EXPECT_EQ(200, request.status());
        EXPECT_EQ("ok", request.responseBody());
        ASSERT_EQ(1u, server.requests().size());
        const RecordedHttpRequest sent = server.requests()[0];
        EXPECT_EQ("POST", sent.method);
        EXPECT_EQ("/up?x=1", sent.target);
        EXPECT_EQ(c.names, namesBesideHostAndCookie(sent));
        EXPECT_EQ("Close", sent.header("Connection"));
        EXPECT_EQ(c.userAgent, sent.header("User-Agent"));
        EXPECT_EQ("27,0,0,129", sent.header("x-zephyl-version"));
        EXPECT_EQ("text/*", sent.header("Accept-Types"));
        EXPECT_EQ(c.contentType, sent.header("Content-Type"));
        EXPECT_EQ("5", sent.header("Content-Length"));
        EXPECT_EQ("hello", sent.body);
    }
}

TEST(PlatformHttpRequest, AStreamedBodyCountsItsBytesWritten)
{
    LoopbackHttpServer server;
    server.respond(LoopbackHttpServer::response(200, ""));
    std::string body(3 << 20, 'b');
    body[12345] = 'x';
    PlatformHttpRequest request(nullptr);
    EXPECT_EQ(0u, request.bytesWritten());
    sendAndWait(request, server.url("/big"), "application/octet-stream", body, "PUT");
    EXPECT_EQ(body.size(), request.bytesWritten());
    ASSERT_EQ(1u, server.requests().size());
    EXPECT_EQ("PUT", server.requests()[0].method);
    EXPECT_TRUE(server.requests()[0].body == body);
    request.close();
    EXPECT_EQ(0u, request.bytesWritten());
}

struct ResponseCase {
    const char* name;
    std::string raw;
    int32_t status;
    const char* body;
    const char* location;
};

TEST(PlatformHttpRequest, ReportsTheFinalStatusAndFollowsNoRedirect)
{
    const ResponseCase cases[] = {
        {"continue first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok", 201, "ok", ""},
        {"redirect", LoopbackHttpServer::response(302, "moved", "Location: /elsewhere\r\n"), 302, "moved", "/elsewhere"},
        {"not found", LoopbackHttpServer::response(404, "none"), 404, "none", ""},
    };
    for (const ResponseCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server;
        server.respond(c.raw);
        PlatformHttpRequest request(nullptr);
        sendAndWait(request, server.url("/first"), "");
        EXPECT_EQ(c.status, request.status());
        EXPECT_EQ(c.body, request.responseBody());
        EXPECT_EQ(c.location, request.location());
        EXPECT_EQ(1u, server.requests().size());
    }
}

TEST(PlatformHttpRequest, ResponseHeadersAreTheHeadsFieldsAsNameColonValueLines)
{
    const char* const heads[][2] = {
        {"HTTP/1.1 200 OK\r\nX-A:   spaced  \r\nContent-Length: 2\r\n\r\nok",
         "X-A: spaced\r\nContent-Length: 2\r\n"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\nX-Trailer: late\r\n\r\n",
         "Transfer-Encoding: chunked\r\n"},
    };
    for (const auto& head : heads) {
        SCOPED_TRACE(head[0]);
        LoopbackHttpServer server;
        server.respond(head[0]);
        PlatformHttpRequest request(nullptr);
        sendAndWait(request, server.url("/"), "");
        EXPECT_EQ(head[1], request.responseHeaders());
        EXPECT_EQ("ok", request.responseBody());
    }
}

TEST(PlatformHttpRequest, CookiesSetByOneRequestGoWithTheNextUnlessTurnedOff)
{
    LoopbackHttpServer server;
    server.respond(LoopbackHttpServer::response(200, "", "Set-Cookie: jar=oatmeal; Path=/jar\r\n"));
    server.respondAlways(LoopbackHttpServer::response(200, ""));
    for (bool useCookies : {true, true, false}) {
        PlatformHttpRequest request(nullptr);
        request.setUseCookies(useCookies);
        sendAndWait(request, server.url("/jar/x"), "");
    }
    const std::vector<RecordedHttpRequest> sent = server.requests();
    ASSERT_EQ(3u, sent.size());
    EXPECT_FALSE(sent[0].hasHeader("Cookie"));
    EXPECT_EQ("jar=oatmeal", sent[1].header("Cookie"));
    EXPECT_FALSE(sent[2].hasHeader("Cookie"));
}

// Reads until the end of the response.
std::string readAll(PlatformHttpRequest& request)
{
    std::string all;
    char buffer[7];
    for (int32_t got; (got = request.read(buffer, sizeof buffer)) > 0;)
        all.append(buffer, size_t(got));
    return all;
}

TEST(PlatformHttpRequest, APostedRequestIsReadUntilItsEnd)
{
    LoopbackHttpServer server;
    server.respond(LoopbackHttpServer::response(200, "tunnelled bytes", "X-Tunnel: 1\r\n"));
    PlatformHttpRequest request(nullptr);
    ASSERT_TRUE(request.postSync("127.0.0.1", "/open/1", server.port(), "abc", 3, false, "application/x-tunnel"));
    EXPECT_EQ("tunnelled bytes", readAll(request));
    EXPECT_EQ(200, request.status());
    EXPECT_EQ(-1, request.read(nullptr, 0));
    ASSERT_EQ(1u, server.requests().size());
    const RecordedHttpRequest sent = server.requests()[0];
    EXPECT_EQ("POST", sent.method);
    EXPECT_EQ("/open/1", sent.target);
    EXPECT_EQ("application/x-tunnel", sent.header("Content-Type"));
    EXPECT_EQ("abc", sent.body);
}

TEST(PlatformHttpRequest, APostNobodyAnswersFails)
{
    PlatformHttpRequest request(nullptr);
    int port;
    {
        LoopbackHttpServer gone;
        port = gone.port();
    }
    EXPECT_FALSE(request.postSync("127.0.0.1", "/", port, "x", 1, false, nullptr));
    EXPECT_EQ(-1, request.status());
    char byte;
    EXPECT_EQ(-1, request.read(&byte, 1));
}

// A clock far past any origin the platform timer may have taken.
constexpr uint64_t kVirtualStartMs = uint64_t(1) << 40;
// What the clock moves on each look when the waiting thread may have taken
// its start after the clock was first moved.
constexpr uint64_t kLateStartStepMs = 20;

TEST(PlatformHttpRequest, AReadWithoutDataForTenSecondsGivesUpForGood)
{
    host::VirtualClock clock{kVirtualStartMs};
    clock.install();
    LoopbackHttpServer server;
    server.respondAndStall("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst");
    PlatformHttpRequest request(nullptr);
    ASSERT_TRUE(request.postSync("127.0.0.1", "/", server.port(), "", 0, false, nullptr));
    char buffer[16];
    ASSERT_EQ(5, request.read(buffer, sizeof buffer));
    std::atomic<int32_t> result{0};
    std::thread reader([&] { result = request.read(buffer, sizeof buffer); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    clock.advanceMs(PlatformHttpRequest::kReadTimeoutMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(0, result);
    // A reader that started late needs a little more.
    EXPECT_TRUE(eventually([&] {
        clock.advanceMs(kLateStartStepMs);
        return result == -1;
    }));
    // Never left waiting, whatever failed.
    request.close();
    reader.join();
    EXPECT_EQ(-1, request.read(buffer, sizeof buffer));
    server.release();
}

TEST(PlatformHttpRequest, APostWhoseBodyIsNeverTakenGivesUpAfterTenSeconds)
{
    host::VirtualClock clock{kVirtualStartMs};
    clock.install();
    LoopbackHttpServer server;
    server.readNothing();
    // More than the connection's buffers hold.
    const std::string body(64 << 20, 'p');
    PlatformHttpRequest request(nullptr);
    std::atomic<int> opened{-1};
    std::thread poster([&] { opened = request.postSync("127.0.0.1", "/", server.port(), body.data(), body.size(), false, nullptr); });
    ASSERT_TRUE(eventually([&] { return request.bytesWritten() > 0; }));
    // The post may look at the clock first after this.
    clock.advanceMs(PlatformHttpRequest::kReadTimeoutMs + 1);
    EXPECT_TRUE(eventually([&] {
        clock.advanceMs(kLateStartStepMs);
        return opened == 0;
    }));
    request.close();
    poster.join();
    server.release();
}

TEST(PlatformHttpRequest, CloseEndsAReadInProgress)
{
    LoopbackHttpServer server;
    server.respondAndStall("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
    PlatformHttpRequest request(nullptr);
    ASSERT_TRUE(request.postSync("127.0.0.1", "/", server.port(), "", 0, false, nullptr));
    std::atomic<int32_t> result{0};
    std::thread reader([&] {
        char buffer[4];
        result = request.read(buffer, sizeof buffer);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    request.close();
    EXPECT_TRUE(eventually([&] { return result == -1; }));
    reader.join();
    server.release();
}

struct TlsCase {
    const char* name;
    bool strangerAuthority;
    TestCertificates::Server server;
    bool trustAuthority;
    const char* host;
    int32_t status;
};

TEST(PlatformHttpRequest, HttpsNeedsAKnownAuthorityAndTheRightName)
{
    TestCertificates certificates("https-authority");
    TestCertificates stranger("https-stranger");
    const TlsCase cases[] = {
        {"trusted, by address", false, TestCertificates::kLoopbackServer, true, "127.0.0.1", 200},
        {"trusted, by name", false, TestCertificates::kLoopbackServer, true, "localhost", 200},
        {"another name", false, TestCertificates::kOtherNameServer, true, "127.0.0.1", -1},
        {"unknown authority", true, TestCertificates::kLoopbackServer, true, "127.0.0.1", -1},
        {"system authorities only", false, TestCertificates::kLoopbackServer, false, "127.0.0.1", -1},
    };
    for (const TlsCase& c : cases) {
        SCOPED_TRACE(c.name);
        SSL_CTX* context = (c.strangerAuthority ? stranger : certificates).serverContext(c.server);
        {
            LoopbackHttpServer server(context);
            server.respondAlways(LoopbackHttpServer::response(200, "secret"));
            PlatformHttpRequest request(nullptr);
            if (c.trustAuthority)
                request.setAuthorityFile(certificates.authorityFile().c_str());
            request.setServer(c.host, server.port(), true);
            ASSERT_TRUE(request.createRequest("/s", "", 0, "GET"));
            ASSERT_EQ(0, request.sendStreamed());
            ASSERT_TRUE(eventually([&] { return request.streamEnded(); }));
            EXPECT_EQ(c.status, request.status());
            EXPECT_EQ(c.status == 200 ? "secret" : "", request.responseBody());
        }
        SSL_CTX_free(context);
    }
}

TEST(PlatformHttpRequest, OnlyHttpHttpsAndFtpAreSpoken)
{
    LoopbackHttpServer server;
    const std::string port = std::to_string(server.port());
    for (const char* scheme : {"dict", "gopher", "telnet", "smtp"}) {
        SCOPED_TRACE(scheme);
        PlatformHttpRequest request(nullptr);
        sendAndWait(request, std::string(scheme) + "://127.0.0.1:" + port + "/x", "");
        EXPECT_EQ(-1, request.status());
    }
    EXPECT_EQ(0u, server.connections());
    PlatformHttpRequest request(nullptr);
    EXPECT_FALSE(request.buildRequest("file:///etc/passwd", "", 0, "GET"));
    EXPECT_FALSE(request.buildRequest("http:///x", "", 0, "GET"));
    EXPECT_FALSE(request.buildRequest("http://a b/x", "", 0, "GET"));
    EXPECT_EQ(1, request.sendStreamed());
}

// Sets an environment variable for one scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : m_name(name)
    {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        if (old)
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    std::string m_old;
};

// Hosts exempt through no_proxy are left out here: reaching one directly
// would ask the name service, off this machine.
TEST(PlatformHttpRequest, TheProxyOfTheEnvironmentCarriesAllButLoopbackHosts)
{
    LoopbackHttpServer proxy;
    proxy.respondAlways(LoopbackHttpServer::response(200, "via proxy"));
    LoopbackHttpServer direct;
    direct.respondAlways(LoopbackHttpServer::response(200, "direct"));
    ScopedEnvironment proxySetting("http_proxy", "http://127.0.0.1:" + std::to_string(proxy.port()));

    PlatformHttpRequest request(nullptr);
    sendAndWait(request, "http://far.invalid/page", "");
    EXPECT_EQ("via proxy", request.responseBody());
    ASSERT_EQ(1u, proxy.requests().size());
    EXPECT_EQ("http://far.invalid/page", proxy.requests()[0].target);

    for (const char* host : {"127.0.0.1", "localhost"}) {
        PlatformHttpRequest loopback(nullptr);
        sendAndWait(loopback, std::string("http://") + host + ":" + std::to_string(direct.port()) + "/", "");
        EXPECT_EQ("direct", loopback.responseBody());
    }
    EXPECT_EQ(1u, proxy.requests().size());
}

} // namespace
} // namespace coreplayer
