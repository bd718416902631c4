/*
 * Runs loads through the URL stream provider against a loopback HTTP server, temporary files and
 * application URLs, and checks both the requests the server recorded and the events the client was
 * told. The fixture makes the loader's host create this provider, so load() goes the loader's own
 * way: open the request, start the stream, return the provider. Events land as strings in a
 * journal; network events arrive while a test services the player, whereas small local files and
 * synchronous transfers report during the start. Tests with several cases clear the journal before
 * each one, because the end of a load is recognised by the journal's last entry.
 */
#include "tests/player/net/loader/LoaderDoubles.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "Eventually.h"
#include "LoopbackHttpServer.h"
#include "TestCertificates.h"
#include "platform/ios/CTFileManager.h"
#include "platform/ios/net/CocoaURLStreamProvider.h"
#include "platform/ios/net/VYR_PlayerURLAdapter.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/core/vm/PlayerVmCore.h"

namespace coreplayer {
namespace {

using ::testing::ElementsAre;
using vyr::CocoaURLStreamProvider;
using vyr::LoopbackHttpServer;
using vyr::TestCertificates;

// Puts the platform's file manager in place of the test one, so that file URLs reach the real
// disk.
class FileGlobals : public TestGlobals {
public:
    std::unique_ptr<FileManager> createFileManager() override { return std::make_unique<vyr::CTFileManager>(); }
};

// "user:pw" in the Basic scheme.
constexpr const char* kUserPwAuthorization = "Basic dXNlcjpwdw==";

// A file of the test's own, removed with the fixture.
struct TempFile {
    explicit TempFile(size_t bytes)
    {
        // mkstemp writes the final name over the X characters, so this has to be a writable array
        // and is copied to the path only afterwards.
        char name[] = "/tmp/provider-file-XXXXXX";
        const int fd = mkstemp(name);
        path = name;
        const std::string content(bytes, 'f');
        EXPECT_EQ(write(fd, content.data(), content.size()), ssize_t(content.size()));
        ::close(fd);
    }
    // The file goes with the object, so a load that reads it must end before the object's scope
    // does.
    ~TempFile() { std::remove(path.c_str()); }
    std::string url() const { return "file://" + path; }
    std::string path;
};

// Loads through the provider over the loopback server and local files; the
// test drains the player's messages as the player's service would.
class CocoaURLStreamProviderTest : public LoaderFixture {
protected:
    CorePlayer* makePlayer() override
    {
        // The globals create the player, so they are made first and kept in the fixture.
        globals = std::make_unique<FileGlobals>();
        return globals->createPlatformPlayer(gc);
    }

    void SetUp() override
    {
        // The base set-up comes first because the host it provides is changed next.
        LoaderFixture::SetUp();
        host->makeStream = [this](URLStreamClient* client) {
            auto* provider = new CocoaURLStreamProvider(player, client);
            // The authority file is read when a stream is made, not here, so a test can still set
            // it before its first load.
            provider->setAuthorityFile(authorityFile);
            return provider;
        };
    }

    URLStreamRequest request(const std::string& url)
    {
        URLStreamRequest made;
        // There is no base to resolve against, so the text must be a full URL.
        made.url = UrlResolution::fromString(url.c_str(), nullptr);
        made.swfVersion = 10;
        return made;
    }

    CocoaURLStreamProvider* load(URLStreamRequest& made)
    {
        auto* loader = new NetworkLoader(*host);
        loader->openRequest(made, nullptr, nullptr, 0);
        EXPECT_TRUE(loader->startStream());
        // The cast holds because SetUp makes the host create this one stream type.
        return static_cast<CocoaURLStreamProvider*>(loader->stream());
    }
    CocoaURLStreamProvider* load(const std::string& url)
    {
        URLStreamRequest made = request(url);
        return load(made);
    }

    bool ended() const
    {
        // Only the last entry counts. An entry left over from an earlier load would look like the
        // end of the new one.
        return !journal.empty() && (journal.back() == "complete" || journal.back() == "failed");
    }
    bool finishes()
    {
        // Servicing the player is what delivers queued messages; without it the journal would not
        // grow. False means the load did not end in the time allowed.
        return eventually([&] {
            player->serviceAsync(50);
            return ended();
        });
    }

    std::string authorityFile;
    LoopbackHttpServer server;
};

TEST_F(CocoaURLStreamProviderTest, RequestHeadersFollowTheBlockTheBodyAndTheFlags)
{
    struct Case {
        const char* name;
        const char* block;
        const char* body;
        uint32_t kindFlags;
        bool contentTypeGiven;
        const char* userAgent;
        const char* contentType; // "" for none
        const char* agent;
    };
    // The first line of a block is the content type and the lines after it are headers. That type
    // is sent if there is a body or if it was marked as given; with a body but no block the kind
    // flag chooses between the form type and the AMF type.
    const Case cases[] = {
        {"form body by default", "", "a=1", 0, false, nullptr, "application/x-www-form-urlencoded",
         CocoaURLStreamProvider::kDefaultUserAgent},
        {"object-encoded body", "", "\x0a", URLStreamRequest::kAmfBody, false, nullptr, "application/x-amf",
         CocoaURLStreamProvider::kDefaultUserAgent},
        {"the block's first line", "text/xml\r\nX-One: 1", "<a/>", 0, false, "agent 1", "text/xml", "agent 1"},
        {"no body: no content type", "text/xml\r\nX-One: 1", nullptr, 0, false, nullptr, "",
         CocoaURLStreamProvider::kDefaultUserAgent},
        {"given without a body", "text/xml\r\nX-One: 1", nullptr, 0, true, nullptr, "text/xml",
         CocoaURLStreamProvider::kDefaultUserAgent},
    };
    server.respondAlways(LoopbackHttpServer::response(200, "ok"));
    for (const Case& c : cases) {
        journal.clear();
        URLStreamRequest made = request(server.url("/r"));
        made.requestHeaders = c.block;
        made.body = reinterpret_cast<const uint8_t*>(c.body);
        // strlen fits only because the sample bodies hold no zero byte; a null body gives length 0
        // and a GET.
        made.bodyLength = c.body ? int32_t(std::strlen(c.body)) : 0;
        made.method = c.body ? "POST" : "GET";
        made.kindFlags = c.kindFlags;
        made.contentTypeGiven = c.contentTypeGiven;
        made.userAgent = c.userAgent;
        load(made);
        ASSERT_TRUE(finishes()) << c.name;
        // The server keeps the requests of all cases, so the newest one belongs to this case.
        const vyr::RecordedHttpRequest sent = server.requests().back();
        EXPECT_EQ(sent.header("Content-Type"), c.contentType) << c.name;
        EXPECT_EQ(sent.header("User-Agent"), c.agent) << c.name;
        EXPECT_EQ(sent.header("x-zephyl-version"), "27,0,0,129") << c.name;
        // An absent header reads as an empty string, which is what the cases with an empty block
        // expect.
        EXPECT_EQ(sent.header("X-One"), *c.block ? "1" : "") << c.name;
    }
}

TEST_F(CocoaURLStreamProviderTest, ConditionalHeadersTurnTheCacheOff)
{
    struct Case {
        const char* block;
        bool useCache;
        int32_t policy;
    };
    // Each block starts with a content type line, so the headers that matter begin on the second
    // line. One conditional header or a Range outweighs useCache being true, and the lower-case
    // if-modified-since shows that names match in either case. X-Other leaves the cache on.
    const Case cases[] = {
        {"", true, CocoaURLStreamProvider::kProtocolCachePolicy},
        {"text/plain\r\nX-Other: 1", true, CocoaURLStreamProvider::kProtocolCachePolicy},
        {"", false, CocoaURLStreamProvider::kReloadIgnoringLocalData},
        {"text/plain\r\nIf-None-Match: \"x\"", true, CocoaURLStreamProvider::kReloadIgnoringLocalData},
        {"text/plain\r\nif-modified-since: Thu, 01 Jan 2026 00:00:00 GMT", true,
         CocoaURLStreamProvider::kReloadIgnoringLocalData},
        {"text/plain\r\nIf-Match: \"x\"", true, CocoaURLStreamProvider::kReloadIgnoringLocalData},
        {"text/plain\r\nIf-Range: \"x\"", true, CocoaURLStreamProvider::kReloadIgnoringLocalData},
        {"text/plain\r\nIf-Unmodified-Since: Thu, 01 Jan 2026 00:00:00 GMT", true,
         CocoaURLStreamProvider::kReloadIgnoringLocalData},
        {"text/plain\r\nRange: bytes=0-1", true, CocoaURLStreamProvider::kReloadIgnoringLocalData},
    };
    server.respondAlways(LoopbackHttpServer::response(200, "ok"));
    for (const Case& c : cases) {
        journal.clear();
        URLStreamRequest made = request(server.url("/c"));
        made.requestHeaders = c.block;
        made.options[URLStreamRequest::kUseCache] = c.useCache;
        CocoaURLStreamProvider* provider = load(made);
        // The policy is settled by the time the load has started, so it can be read before the
        // response arrives.
        EXPECT_EQ(provider->cachePolicy(), c.policy) << c.block;
        ASSERT_TRUE(finishes());
    }
}

TEST_F(CocoaURLStreamProviderTest, TheTimeOutFollowsTheApiLevel)
{
    struct Case {
        int32_t apiLevel;
        bool hasTimeout;
        double timeoutMs;
        uint32_t seconds;
    };
    // At level 5 the request's 5000 ms is ignored and 0 comes out; at 6 and 7 it is 3600 s, with
    // or without a time-out in the request. From level 8 the request decides: 5000 ms become 5 s,
    // and none or 0 gives 0.
    const Case cases[] = {
        {5, true, 5000, 0}, {6, false, 0, 3600}, {7, true, 5000, 3600}, {8, false, 0, 0}, {8, true, 5000, 5}, {9, true, 0, 0},
    };
    server.respondAlways(LoopbackHttpServer::response(200, "ok"));
    for (const Case& c : cases) {
        journal.clear();
        URLStreamRequest made = request(server.url("/t"));
        made.apiLevel = c.apiLevel;
        made.hasTimeout = c.hasTimeout;
        made.timeout = c.timeoutMs;
        EXPECT_EQ(load(made)->timeoutSeconds(), c.seconds) << c.apiLevel;
        ASSERT_TRUE(finishes());
    }
}

TEST_F(CocoaURLStreamProviderTest, OnlyApplicationContentNamesItsOwnReferer)
{
    struct Case {
        const char* page;
        const char* referer;
    };
    // All three cases send a Referer in their block. The http page's own URL replaces it, the file
    // page sends none at all, and only the app page gets the script's value through.
    const Case cases[] = {
        {"http://example.com/page.swf", "http://example.com/page.swf"},
        {"file:///home/page.swf", ""},
        {"app:/main.swf", "http://script.example/"},
    };
    server.respondAlways(LoopbackHttpServer::response(200, "ok"));
    for (const Case& c : cases) {
        journal.clear();
        URLStreamRequest made = request(server.url("/ref"));
        made.requestHeaders = "text/plain\r\nReferer: http://script.example/";
        // The page enters through the request's security context, which is made anew for each
        // case.
        made.security = std::make_unique<UrlStreamSecurity>(player, context(c.page), UrlStreamSecurity::kDataLoad);
        load(made);
        ASSERT_TRUE(finishes()) << c.page;
        EXPECT_EQ(server.requests().back().header("Referer"), c.referer) << c.page;
    }
}

TEST_F(CocoaURLStreamProviderTest, ResponsesDeliverLengthAndBodyByStatusVersionAndListener)
{
    struct Case {
        const char* name;
        int status;
        int32_t swfVersion;
        bool statusListener;
        std::vector<std::string> events;
    };
    // Without a status listener a 404 ends in "failed". SWF 9 content is then told neither length
    // nor data, while SWF 10 content still gets the body first. With a listener the same 404
    // counts as complete.
    const Case cases[] = {
        {"200", 200, 9, false, {"length 4", "newMovie", "data 4", "complete"}},
        {"404 for SWF 9", 404, 9, false, {"newMovie", "failed"}},
        {"404 for SWF 10", 404, 10, false, {"length 4", "newMovie", "data 4", "failed"}},
        {"404 heard", 404, 9, true, {"length 4", "newMovie", "data 4", "complete"}},
    };
    for (const Case& c : cases) {
        journal.clear();
        // Queues a single response, used up by this case's one request.
        server.respond(LoopbackHttpServer::response(c.status, "body", "X-Answer: yes\r\n"));
        URLStreamRequest made = request(server.url("/s"));
        made.swfVersion = c.swfVersion;
        made.statusListener = c.statusListener;
        CocoaURLStreamProvider* provider = load(made);
        ASSERT_TRUE(finishes()) << c.name;
        EXPECT_EQ(journal, c.events) << c.name;
        EXPECT_EQ(provider->status(), c.status) << c.name;
        // The header text can be read after a failed load as well, even where the body was held
        // back.
        EXPECT_NE(provider->responseHeaderText().find("X-Answer: yes\r\n"), std::string::npos) << c.name;
    }
}

TEST_F(CocoaURLStreamProviderTest, RedirectsFollowTheMethodRulesOrEndTheLoadWhenNotFollowed)
{
    struct Case {
        const char* name;
        const char* method;
        int status;
        bool follow;
        int32_t finalStatus;
        const char* secondMethod; // null: no second request
    };
    // The third case allows redirects and still ends at the 307: a POST is not repeated at the new
    // address. The load then fails with the redirect's own status.
    const Case cases[] = {
        {"POST 302 becomes GET", "POST", 302, true, 200, "GET"},
        {"GET 301", "GET", 301, true, 200, "GET"},
        {"POST 307 not followed", "POST", 307, true, 307, nullptr},
        {"followRedirects false", "GET", 302, false, 302, nullptr},
    };
    for (const Case& c : cases) {
        journal.clear();
        // Recorded requests add up over the cases, so the count before the load is needed to tell
        // this case's one or two apart.
        const size_t before = server.requests().size();
        server.respond(LoopbackHttpServer::response(c.status, "moved", "Location: /next\r\n"));
        // Queued only where a second request is expected; otherwise the unused response would be
        // left for the next case.
        if (c.secondMethod)
            server.respond(LoopbackHttpServer::response(200, "done"));
        URLStreamRequest made = request(server.url("/form"));
        made.method = c.method;
        made.body = reinterpret_cast<const uint8_t*>("a=1");
        made.bodyLength = 3;
        made.swfVersion = 9;
        made.options[URLStreamRequest::kFollowRedirects] = c.follow;
        CocoaURLStreamProvider* provider = load(made);
        ASSERT_TRUE(finishes()) << c.name;
        EXPECT_EQ(provider->status(), c.finalStatus) << c.name;
        const auto requests = server.requests();
        ASSERT_EQ(requests.size() - before, c.secondMethod ? 2u : 1u) << c.name;
        if (c.secondMethod) {
            EXPECT_EQ(requests.back().method, c.secondMethod) << c.name;
            // The followed request is a GET without a body, even though the first one carried 3
            // bytes.
            EXPECT_EQ(requests.back().body, "") << c.name;
            EXPECT_EQ(journal.back(), "complete") << c.name;
        } else {
            EXPECT_EQ(journal.back(), "failed") << c.name;
        }
    }
}

TEST_F(CocoaURLStreamProviderTest, ALoginAnswersOneChallengeOfItsOwnSchemeHostAndPortOnly)
{
    struct Case {
        const char* name;
        const char* password;
        std::string scope;
        bool authenticate;
        int32_t status;
        size_t requests;
    };
    server.requireAuthorization(kUserPwAuthorization);
    server.respondAlways(LoopbackHttpServer::response(200, "secret"));
    // Two requests mean one without credentials and one that answers the challenge. A wrong
    // password is not tried again, so it also stops at two. Where the login's URL differs in port
    // or scheme, or authentication is off, the 401 stands after one request.
    const Case cases[] = {
        {"answered once", "pw", server.url("/"), true, 200, 2},
        {"wrong password: the second challenge ends it", "nope", server.url("/"), true, 401, 2},
        {"another port", "pw", "http://127.0.0.1:1/", true, 401, 1},
        {"another scheme", "pw", "https://127.0.0.1:" + std::to_string(server.port()) + "/", true, 401, 1},
        {"authentication off", "pw", server.url("/"), false, 401, 1},
    };
    for (const Case& c : cases) {
        journal.clear();
        const size_t before = server.requests().size();
        URLStreamRequest made = request(server.url("/private"));
        // The third member is the URL the login belongs to; it is compared with the address that
        // sends the challenge.
        made.login = {"user", c.password, UrlResolution::fromString(c.scope.c_str(), nullptr)};
        made.options[URLStreamRequest::kAuthenticate] = c.authenticate;
        CocoaURLStreamProvider* provider = load(made);
        ASSERT_TRUE(finishes()) << c.name;
        EXPECT_EQ(provider->status(), c.status) << c.name;
        EXPECT_EQ(journal.back(), c.status == 200 ? "complete" : "failed") << c.name;
        EXPECT_EQ(server.requests().size() - before, c.requests) << c.name;
        // Index before is the first request of this case, the one sent ahead of a challenge.
        EXPECT_FALSE(server.requests()[before].hasHeader("Authorization")) << c.name << ": never sent unasked";
    }
}

TEST_F(CocoaURLStreamProviderTest, AfterARedirectTheLoginIsLookedUpForTheNewUrl)
{
    LoopbackHttpServer other;
    other.requireAuthorization(kUserPwAuthorization);
    other.respondAlways(LoopbackHttpServer::response(200, "there"));
    // The redirect leads to a second server on another port, which makes it a different place for
    // a login.
    server.respondAlways(LoopbackHttpServer::response(302, "", "Location: " + other.url("/there") + "\r\n"));
    std::vector<std::string> looked;
    URLStreamRequest made = request(server.url("/here"));
    made.login = {"user", "pw", UrlResolution::fromString(server.url("/").c_str(), nullptr)};
    // Returning false means there is no login for the new URL, so the challenge is left unanswered
    // and the request made with the first login ends in 401.
    made.findLogin = [&](const UrlResolution& url, URLStreamLogin& login) {
        looked.push_back(url.url().text());
        return false;
    };
    CocoaURLStreamProvider* provider = load(made);
    ASSERT_TRUE(finishes());
    EXPECT_EQ(provider->status(), 401) << "the first host's login does not go to the second";
    EXPECT_THAT(looked, ElementsAre(other.url("/there")));
    // No second attempt was made at the other server.
    ASSERT_EQ(other.requests().size(), 1u);

    journal.clear();
    made = request(server.url("/here"));
    // This time the lookup supplies a login whose URL is the redirect's target, so it matches the
    // challenger and the load ends with 200.
    made.findLogin = [&](const UrlResolution& url, URLStreamLogin& login) {
        login = {"user", "pw", url};
        return true;
    };
    provider = load(made);
    ASSERT_TRUE(finishes());
    EXPECT_EQ(provider->status(), 200);
    EXPECT_EQ(other.requests().back().header("Authorization"), kUserPwAuthorization);
}

TEST_F(CocoaURLStreamProviderTest, CertificateFailuresEndWithTheirCodes)
{
    TestCertificates certificates("provider");
    // A second authority, whose file is not given to the provider: a certificate it issues is
    // valid in itself but leads to an unknown root.
    TestCertificates stranger("provider-stranger");
    struct Case {
        const char* name;
        const TestCertificates& issuer;
        TestCertificates::Server server;
        int32_t code;
    };
    // The codes are the platform's NSURLError values for server certificates. Each failing case
    // has one defect, so that the code can be traced to it; 0 means no error.
    const Case cases[] = {
        {"trusted", certificates, TestCertificates::kLoopbackServer, 0},
        {"expired", certificates, TestCertificates::kExpiredServer, -1201},
        {"another host", certificates, TestCertificates::kOtherNameServer, -1202},
        {"unknown root", stranger, TestCertificates::kLoopbackServer, -1203},
        {"not yet valid", certificates, TestCertificates::kNotYetValidServer, -1204},
    };
    // Set before the first load, since each provider takes the path when it is made.
    authorityFile = certificates.authorityFile();
    for (const Case& c : cases) {
        journal.clear();
        // The test owns the TLS context. The inner block ends the server that uses it before it is
        // freed.
        SSL_CTX* tls = c.issuer.serverContext(c.server);
        {
            LoopbackHttpServer secure(tls);
            secure.respondAlways(LoopbackHttpServer::response(200, "safe"));
            CocoaURLStreamProvider* provider = load(secure.url("/s"));
            ASSERT_TRUE(finishes()) << c.name;
            EXPECT_EQ(provider->errorCode(), c.code) << c.name;
            EXPECT_EQ(journal.back(), c.code ? "failed" : "complete") << c.name;
        }
        SSL_CTX_free(tls);
    }
}

TEST_F(CocoaURLStreamProviderTest, FailureCodesOfTheTransport)
{
    struct Case {
        CURLcode result;
        long verdict;
        int32_t code;
    };
    // Only a failed verification looks at the certificate verdict. A self-signed certificate
    // standing alone gives -1202, while one at the top of a chain gives -1203. X509_V_OK with a
    // failed verification means the chain was accepted but the check failed elsewhere, and it also
    // maps to -1202. The last three come from the curl result alone.
    const Case cases[] = {
        {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_CERT_HAS_EXPIRED, -1201},
        {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT, -1202},
        {CURLE_PEER_FAILED_VERIFICATION, X509_V_OK, -1202},
        {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN, -1203},
        {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_CERT_NOT_YET_VALID, -1204},
        {CURLE_COULDNT_CONNECT, 0, -1004},
        {CURLE_OPERATION_TIMEDOUT, 0, -1001},
        {CURLE_COULDNT_RESOLVE_HOST, 0, -1003},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vyr::VYR_PlayerURLAdapter::failureCode(c.result, c.verdict), c.code) << c.result << " " << c.verdict;
}

TEST_F(CocoaURLStreamProviderTest, LocalFilesUpTo64KiBAreReadDuringTheStartLargerOnesOnTheFileThread)
{
    struct Case {
        size_t bytes;
        std::vector<std::string> duringStart;
        std::vector<std::string> afterwards;
    };
    // 65536 bytes is the last size handled inside the start. One byte more leaves only the length
    // and newMovie there, and the data follows as blocks of 65536 and 1. An empty file reports
    // neither length nor data.
    const Case cases[] = {
        {0, {"newMovie", "complete"}, {}},
        {5, {"length 5", "newMovie", "data 5", "complete"}, {}},
        {65536, {"length 65536", "newMovie", "data 65536", "complete"}, {}},
        {65537, {"length 65537", "newMovie"}, {"data 65536", "data 1", "complete"}},
    };
    for (const Case& c : cases) {
        journal.clear();
        TempFile file(c.bytes);
        load(file.url());
        // Compared before the player is serviced, so these entries can only come from the start
        // itself.
        EXPECT_EQ(journal, c.duringStart) << c.bytes;
        if (c.afterwards.empty())
            continue;
        ASSERT_TRUE(finishes()) << c.bytes;
        // Drops the entries already checked, leaving what the file thread delivered through the
        // player.
        const std::vector<std::string> later(journal.begin() + std::ptrdiff_t(c.duringStart.size()), journal.end());
        EXPECT_EQ(later, c.afterwards) << c.bytes;
    }
}

// Past the bytes the file thread may have out, the blocks the player took
// come back for later reads: every byte still arrives as the file holds it.
TEST_F(CocoaURLStreamProviderTest, AFileLargerThanTheThreadsHoldArrivesByteForByte)
{
    // The first size ends in a short block of 7 bytes; the second is an exact multiple of the
    // 65536-byte block and has no short one.
    const size_t sizes[] = {5 * 1024 * 1024 + 7, 9 * 65536};
    for (const size_t bytes : sizes) {
        journal.clear();
        host->received.clear();
        TempFile file(0);
        std::string content(bytes, '\0');
        // The pattern makes neighbouring blocks differ: a byte is 136 more, modulo 256, than the
        // one 65536 places before it. A block delivered twice or swapped with its neighbour
        // therefore changes the content, which a constant fill would hide.
        for (size_t i = 0; i < bytes; ++i)
            content[i] = char(i * 2654435761u >> 13);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the load opens the file.
        std::ofstream(file.path, std::ios::binary).write(content.data(), std::streamsize(content.size()));
        load(file.url());
        ASSERT_TRUE(finishes()) << bytes;
        EXPECT_EQ(journal.back(), "complete");
        EXPECT_TRUE(host->received == content) << bytes << ": " << host->received.size() << " bytes arrived";
    }
}

TEST_F(CocoaURLStreamProviderTest, AMissingLocalFileFails)
{
    load("file:///tmp/provider-no-such-file");
    // The failure is told during the start, without servicing the player, and the start itself
    // still returns true, as load() requires.
    EXPECT_THAT(journal, ElementsAre("failed"));
}

TEST_F(CocoaURLStreamProviderTest, ApplicationUrlsAreReadThroughTheRuntimeHost)
{
    char folder[] = "/tmp/provider-app-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string storage = std::string(folder) + "/storage";
    ASSERT_EQ(mkdir(storage.c_str(), 0700), 0);
    std::ofstream(std::string(folder) + "/data.txt") << "app data";
    std::ofstream(storage + "/kept.txt") << "kept";
    // The first folder serves app URLs and the second app-storage URLs.
    RuntimeHost runtime(folder, storage);
    auto core = std::make_unique<PlayerVmCore>(player, false);
    core->setAppHost(&runtime);
    // The player only borrows the core, so it is detached below before the core and the runtime
    // host go out of scope.
    player->setVmCore(core.get());
    load("app:/data.txt");
    // Both files are small enough to be finished within their start, so the second load's events
    // follow the first's in one journal.
    load("app-storage:/kept.txt");
    player->setVmCore(nullptr);
    EXPECT_THAT(journal, ElementsAre("length 8", "newMovie", "data 8", "complete", "length 4", "newMovie", "data 4",
                                     "complete"));
    // rmdir removes only empty directories, so the files go first, then the inner folder, then the
    // outer one.
    std::remove((storage + "/kept.txt").c_str());
    std::remove((std::string(folder) + "/data.txt").c_str());
    rmdir(storage.c_str());
    rmdir(folder);
}

TEST_F(CocoaURLStreamProviderTest, DribbledAndLargeBodiesArriveWhole)
{
    struct Case {
        size_t bytes;
        size_t piece;
        int pauseMs;
    };
    // One body trickles in 3 bytes at a time with 5 ms between pieces; the other is a little over
    // 9 MiB.
    const Case cases[] = {{40, 3, 5}, {9 * 1024 * 1024 + 7, 0, 0}};
    for (const Case& c : cases) {
        journal.clear();
        const std::string body(c.bytes, 'd');
        server.respondDribbled(LoopbackHttpServer::response(200, body), c.piece, c.pauseMs);
        load(server.url("/d"));
        size_t received = 0;
        ASSERT_TRUE(eventually([&] {
            player->serviceAsync(1);
            return ended();
        })) << c.bytes;
        // How the body is split into data events depends on timing, so the sizes are added up
        // instead of compared one by one: "data 3" adds 3, read from the sixth character on.
        for (const std::string& entry : journal) {
            if (entry.starts_with("data "))
                received += std::stoul(entry.substr(5));
        }
        EXPECT_EQ(received, c.bytes);
        EXPECT_EQ(journal.back(), "complete");
    }
}

TEST_F(CocoaURLStreamProviderTest, ASynchronousTransferIsDoneWhenTheStartReturns)
{
    server.respond(LoopbackHttpServer::response(302, "", "Location: /final\r\n"));
    server.respond(LoopbackHttpServer::response(200, "sync"));
    URLStreamRequest made = request(server.url("/first"));
    // With this option the redirect and the final response are both handled before startStream
    // returns, so the journal is checked without servicing the player.
    made.options[URLStreamRequest::kSynchronous] = true;
    load(made);
    EXPECT_THAT(journal, ElementsAre("length 4", "newMovie", "data 4", "complete"));
    // A message still queued would be delivered here and make a fifth entry.
    player->serviceAsync(20);
    EXPECT_EQ(journal.size(), 4u) << "nothing went through the player's queue";
}

TEST_F(CocoaURLStreamProviderTest, ACancelledTransferTellsNothingMore)
{
    // The response promises 100 bytes and sends 4, so the transfer is certain to be unfinished
    // when it is cancelled.
    server.respondAndStall("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart");
    CocoaURLStreamProvider* provider = load(server.url("/slow"));
    // Waiting for the first data proves that the client was being told things before the cancel.
    ASSERT_TRUE(eventually([&] {
        player->serviceAsync(50);
        return !journal.empty() && journal.back() == "data 4";
    }));
    provider->cancel();
    // The server is let go after the cancel, so what it does next reaches a transfer that has
    // already been given up.
    server.release();
    journal.clear();
    // Servicing several times gives late messages the chance to show up; an empty journal after a
    // single look would prove less.
    for (int i = 0; i < 5; ++i)
        player->serviceAsync(10);
    EXPECT_TRUE(journal.empty());
}

} // namespace
} // namespace coreplayer
