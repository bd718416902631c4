#include "LoaderDoubles.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <fstream>

#include "Eventually.h"
#include "LoopbackHttpServer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/util/ScopedLock.h"
#include "player/net/loader/UrlStreamMessage.h"
#include "player/net/loader/UrlTransfer.h"

namespace coreplayer {
namespace {

using ::testing::ElementsAre;
using vyr::LoopbackHttpServer;

// Loads through the platform's stream over the loopback server; the test
// drains the player's messages as the network timer would.
class PlatformUrlStreamTest : public LoaderFixture {
protected:
    void SetUp() override
    {
        LoaderFixture::SetUp();
        host->platformStreams = true;
    }

    NetworkLoader* load(const std::string& url, const char* method = nullptr, const char* body = nullptr,
                        const char* headers = "", SecurityContext* requester = nullptr, double timeoutSeconds = 0)
    {
        URLStreamRequest request;
        request.url = UrlResolution::fromString(url.c_str(), nullptr);
        request.method = method;
        request.body = reinterpret_cast<const uint8_t*>(body);
        request.bodyLength = body ? int32_t(std::strlen(body)) : 0;
        request.requestHeaders = headers;
        request.userAgent = "test agent";
        request.hasTimeout = timeoutSeconds != 0;
        request.timeout = timeoutSeconds;
        if (requester)
            request.security = std::make_unique<UrlStreamSecurity>(player, requester, 0);
        auto* loader = new NetworkLoader(*host);
        loader->openRequest(request, nullptr, nullptr, 0);
        EXPECT_TRUE(loader->startStream());
        return loader;
    }

    bool ended() const
    {
        return !journal.empty() && (journal.back() == "complete" || journal.back() == "failed");
    }
    bool finishes()
    {
        return eventually([&] {
            player->serviceAsync(50);
            return ended();
        });
    }

    // Body bytes waiting in the player's messages for the player to take
    // them; every message of the fixture's player comes from a stream.
    size_t queuedBodyBytes()
    {
        ScopedLock hold(player->messageLock());
        size_t bytes = 0;
        for (NetworkASyncMessageImpl* message = player->messages().head; message; message = message->next) {
            const auto* piece = static_cast<const UrlStreamMessage*>(message);
            if (piece->kind() == UrlStreamMessage::kData)
                bytes += piece->bytes.size();
        }
        return bytes;
    }

    LoopbackHttpServer server;
};

TEST_F(PlatformUrlStreamTest, AResponseReachesTheLoaderOnThePlayersThread)
{
    server.respond(LoopbackHttpServer::response(200, "hello", "X-Kind: test\r\n"));
    NetworkLoader* loader = load(server.url("/a.txt"));
    EXPECT_TRUE(journal.empty()) << "nothing arrives before the player drains its messages";
    ASSERT_TRUE(finishes());
    EXPECT_THAT(journal, ElementsAre("length 5", "newMovie", "data 5", "complete"));
    EXPECT_EQ(loader->stream()->status(), 200);
    EXPECT_EQ(host->targets.back()->responseHeaders.find("X-Kind: test\r\n") != std::string::npos, true);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].header("User-Agent"), "test agent");
}

TEST_F(PlatformUrlStreamTest, APostRedirectedWith302ContinuesAsAGetWithoutBody)
{
    server.respond(LoopbackHttpServer::response(302, "", "Location: /next?b=2\r\n"));
    server.respond(LoopbackHttpServer::response(200, "done"));
    NetworkLoader* loader = load(server.url("/form"), "POST", "a=1");
    ASSERT_TRUE(finishes());
    EXPECT_THAT(journal, ElementsAre("length 4", "newMovie", "data 4", "complete"));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, "a=1");
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].target, "/next?b=2");
    EXPECT_EQ(requests[1].body, "");
    EXPECT_EQ(std::string(loader->stream()->finalUrl().url().text()), server.url("/next?b=2"));
}

TEST_F(PlatformUrlStreamTest, A307OrAPutIsNotFollowedAndItsAnswerIsTheResponse)
{
    struct Case {
        const char* method;
        int32_t status;
    };
    size_t requestsSoFar = 0;
    for (const Case& c : {Case{"POST", 307}, Case{"PUT", 302}}) {
        journal.clear();
        server.respond(LoopbackHttpServer::response(c.status, "moved", "Location: /elsewhere\r\n"));
        NetworkLoader* loader = load(server.url("/form"), c.method, "a=1");
        ++requestsSoFar;
        // The case's own load ended and its own request reached the server:
        // under load the journal's end may still be the previous case's.
        ASSERT_TRUE(eventually([&] {
            player->serviceAsync(50);
            return ended() && loader->stream() && loader->stream()->status() != 0
                && server.requests().size() >= requestsSoFar;
        })) << c.method;
        EXPECT_EQ(loader->stream()->status(), c.status) << c.method;
        EXPECT_EQ(server.requests().back().method, c.method);
        EXPECT_EQ(server.requests().back().body, "a=1");
    }
    EXPECT_EQ(server.requests().size(), 2u) << "no request went to the new location";
}

TEST_F(PlatformUrlStreamTest, ARedirectTheLoaderRefusesFailsTheLoad)
{
    server.respond(LoopbackHttpServer::response(302, "", "Location: /a/%2e%2e/secret\r\n"));
    load(server.url("/start"));
    ASSERT_TRUE(finishes());
    EXPECT_EQ(journal.back(), "failed");
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(PlatformUrlStreamTest, CustomHeadersFollowOnlyWithinTheirDomain)
{
    server.respond(LoopbackHttpServer::response(302, "", "Location: /same\r\n"));
    server.respond(LoopbackHttpServer::response(200, "ok"));
    load(server.url("/start"), "GET", nullptr, "text/plain\r\nX-Custom: 1");
    ASSERT_TRUE(finishes());
    EXPECT_EQ(journal.back(), "complete");
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].header("X-Custom"), "1");

    journal.clear();
    server.respond(LoopbackHttpServer::response(302, "", "Location: http://localhost:1/other\r\n"));
    load(server.url("/start"), "GET", nullptr, "text/plain\r\nX-Custom: 1");
    ASSERT_TRUE(finishes());
    EXPECT_EQ(journal.back(), "failed") << "another domain without a policy check fails";
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(PlatformUrlStreamTest, ARefererNamesOnlyAPageThatMayBeNamed)
{
    server.respondAlways(LoopbackHttpServer::response(200, "ok"));
    load(server.url("/a"), nullptr, nullptr, "", context("http://example.com/page.swf"));
    ASSERT_TRUE(finishes());
    journal.clear();
    load(server.url("/b"), nullptr, nullptr, "", context("file:///home/page.swf"));
    ASSERT_TRUE(finishes());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("Referer"), "http://example.com/page.swf");
    EXPECT_FALSE(requests[1].hasHeader("Referer"));
}

TEST_F(PlatformUrlStreamTest, AnUnreachableServerFailsTheLoad)
{
    load("http://127.0.0.1:1/nothing");
    ASSERT_TRUE(finishes());
    EXPECT_THAT(journal, ElementsAre("failed"));
}

TEST_F(PlatformUrlStreamTest, ALocalFileArrivesWholeAfterTheStart)
{
    char path[] = "/tmp/platform-url-stream-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string content(PlatformUrlStream::kFileBlockBytes + 10, 'x');
    ASSERT_EQ(write(fd, content.data(), content.size()), ssize_t(content.size()));
    ::close(fd);
    load(std::string("file://") + path);
    EXPECT_TRUE(journal.empty());
    ASSERT_TRUE(finishes());
    std::remove(path);
    EXPECT_THAT(journal, ElementsAre("length -1", "newMovie", "data 65536", "data 10", "complete"));
}

TEST_F(PlatformUrlStreamTest, AStreamClosedWhileItsTransferRunsHearsNothingMore)
{
    server.respondAndStall("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart");
    NetworkLoader* loader = load(server.url("/slow"));
    ASSERT_TRUE(eventually([&] {
        player->serviceAsync(50);
        return !journal.empty() && journal.back() == "data 4";
    }));
    loader->stream()->cancel();
    globals->asyncTasks().purge(player);
    server.release();
    journal.clear();
    for (int i = 0; i < 5; ++i)
        player->serviceAsync(10);
    EXPECT_TRUE(journal.empty());
}

TEST_F(PlatformUrlStreamTest, APeerSilentForLongerThanTheTimeOutFailsTheLoad)
{
    server.respondAndStall("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart");
    load(server.url("/slow"), nullptr, nullptr, "", nullptr, 0.5);
    ASSERT_TRUE(finishes());
    server.release();
    EXPECT_THAT(journal, ElementsAre("length 100", "newMovie", "data 4", "failed"));
}

TEST_F(PlatformUrlStreamTest, APlayerThatDoesNotTakeTheBodyHoldsTheTransferUntilItDoes)
{
    constexpr size_t kBodyBytes = 24 * 1024 * 1024;
    server.respond(LoopbackHttpServer::response(200, std::string(kBodyBytes, 'b')));
    NetworkLoader* loader = load(server.url("/big"));
    const auto* stream = static_cast<const PlatformUrlStream*>(loader->stream());
    ASSERT_TRUE(eventually([&] { return stream->transferHeld(); }));
    EXPECT_GE(queuedBodyBytes(), UrlTransfer::kHoldAtBytes);
    EXPECT_LE(queuedBodyBytes(), UrlTransfer::kHoldAtBytes + 512 * 1024) << "no more than one delivery past the bound";
    size_t received = 0;
    ASSERT_TRUE(eventually([&] {
        player->serviceAsync(1);
        for (const std::string& entry : journal) {
            if (entry.starts_with("data "))
                received += std::stoul(entry.substr(5));
        }
        journal.erase(std::remove_if(journal.begin(), journal.end(), [](const std::string& e) { return e.starts_with("data "); }),
            journal.end());
        return ended();
    }));
    EXPECT_EQ(journal.back(), "complete");
    EXPECT_EQ(received, kBodyBytes) << "the held transfer went on as the player took its bytes";
}

} // namespace
} // namespace coreplayer
