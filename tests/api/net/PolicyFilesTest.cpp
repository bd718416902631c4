// The player's policy files against real servers: URL files served by a
// loopback HTTP server with scripted content types and headers, socket
// files by a loopback socket policy server, and the log lines they write.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ios/player/CTComponentFactory.h"
#include "platform/ios/player/CTLoaderHost.h"
#include "player/core/net/DebuggerConsole.h"
#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/net/URLStreamQueue.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/net/UrlResolution.h"
#include "player/net/policy/PolicyFileManager.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "tests/Eventually.h"
#include "tests/LoopbackHttpServer.h"
#include "tests/LoopbackSocketServer.h"
#include "tests/player/core/PlayerVmCoreFixture.h"

namespace coreplayer {
namespace {

using vyr::LoopbackHttpServer;
using vyr::LoopbackSocketServer;

// The policy lines the debugger is sent.
class PolicyConsole : public DebuggerConsole {
public:
    void consoleMessage(int32_t, const char* text, const char*, const char*) override
    {
        if (text && std::string(text).starts_with("IDS_CONSOLE_PREFIX"))
            lines.push_back(text);
    }
    bool has(const std::string& part) const
    {
        for (const std::string& line : lines) {
            if (line.find(part) != std::string::npos)
                return true;
        }
        return false;
    }
    std::vector<std::string> lines;
};

// A loopback port nothing listens on (as far as the test knows).
int32_t closedPort()
{
    LoopbackSocketServer gone([](LoopbackSocketServer::Connection&) {});
    return gone.port();
}

std::string policy(const std::string& body) { return "<cross-domain-policy>" + body + "</cross-domain-policy>"; }

std::string served(const std::string& document, const std::string& type, const std::string& fields = "")
{
    return LoopbackHttpServer::response(200, document, "Content-Type: " + type + "\r\n" + fields);
}

class PolicyFilesTest : public PlayerVmCoreFixture {
protected:
    void SetUp() override
    {
        PlayerVmCoreFixture::SetUp();
        player->setComponentFactory(new vyr::CTComponentFactory());
        loaderHost = std::make_unique<vyr::CTLoaderHost>(*player);
        player->loading().loaderHost = loaderHost.get();
        player->installPolicyFiles();
        player->seams().debuggerConsole = &console;
        requester = player->securityContexts().createContext(
            UrlResolution::fromString("http://127.0.0.1/m.swf", nullptr), kSandboxRemote, 10, true, false);
    }

    void TearDown() override
    {
        player->policyFiles()->clear();
        player->seams().debuggerConsole = nullptr;
        player->loading().loaderHost = nullptr;
        PlayerVmCoreFixture::TearDown();
    }

    PolicyFileManager& files() { return *player->policyFiles(); }

    static void record(PolicyCheckRequest& request, bool allowed)
    {
        answers.push_back(std::string(allowed ? "allowed " : "refused ") + request.targetUrl().text());
    }

    // A data read of the target by the requester, through the player's
    // stream authorisation; headers are the names of its own headers.
    void check(const std::string& target, std::vector<std::string> headers = {})
    {
        PolicyCheckRequest* request = PolicyCheckRequest::create(
            player, requester, &PolicyFilesTest::record, "http://127.0.0.1/m.swf", target.c_str(), "http://127.0.0.1/m.swf",
            target.c_str(), PolicyCheckRequest::flags(PolicyCheckRequest::kModeExactDomains, headers.empty(), !headers.empty()));
        request->setHeaderNames(std::move(headers));
        player->authorizeStreamRequest(request);
    }

    // The message service waits on the player's clock; socket fetches
    // need only the network timer, which leaves the clock alone.
    void turn()
    {
        player->urlStreams().drain(*player, globals->asyncTasks(), false, nullptr);
        if (servesMessages)
            player->serviceAsync(20);
        player->deliverStreamData();
        files().service();
    }

    // The one answer the check got.
    std::string answer()
    {
        const bool answered = eventually([&] {
            turn();
            return !answers.empty();
        });
        EXPECT_TRUE(answered);
        EXPECT_LE(answers.size(), 1u);
        const std::string got = answers.empty() ? "none" : answers.back();
        answers.clear();
        return got;
    }

    int32_t socketFetchesRunning() const
    {
        int32_t running = 0;
        for (const auto& file : player->policyFiles()->files())
            running += file->isSocket && file->state == PolicyFile::kFetching;
        return running;
    }

    static inline std::vector<std::string> answers;
    bool servesMessages = true;
    PolicyConsole console;
    SecurityContext* requester = nullptr;
    std::unique_ptr<vyr::CTLoaderHost> loaderHost;
};

// A file below a folder counts only as the host's meta-policy lets it: the
// default "master-only" once the master is there with an ordinary type;
// "by-content-type", implied by a policy type, when the master cannot be
// had or is served with that type too. A header's "none-this-response"
// refuses a valid file; a master whose site-control says "none" undoes its
// own grants.
TEST_F(PolicyFilesTest, MetaPolicyDecidesWhichFileCounts)
{
    const std::string grantAll = policy("<allow-access-from domain=\"*\"/>");
    const std::string grantOther = policy("<allow-access-from domain=\"other.example\"/>");
    const struct {
        const char* what;
        // Empty: the master is not found.
        std::string master;
        std::string sub;
        const char* answer;
        const char* logged;
    } cases[] = {
        {"master-only by default", served(grantOther, "text/xml"), served(grantAll, "text/xml"), "refused",
         "IDS_CONSOLE_META_POLICY_DEFAULT"},
        {"implied by the sub-folder file's type, no master", "", served(grantAll, "text/x-cross-domain-policy"),
         "allowed", "IDS_CONSOLE_META_POLICY_IMPLICIT"},
        {"implied by the master's type", served(grantOther, "text/x-cross-domain-policy"),
         served(grantAll, "text/x-cross-domain-policy"), "allowed", "IDS_CONSOLE_META_POLICY_IMPLICIT"},
        {"master with an ordinary type first", served(grantOther, "text/xml"),
         served(grantAll, "text/x-cross-domain-policy"), "refused", "IDS_CONSOLE_META_POLICY_REJECT"},
        {"none-this-response", served(grantAll, "text/xml", "X-Permitted-Cross-Domain-Policies: none-this-response\r\n"),
         "", "refused", "IDS_CONSOLE_POLICY_FILE_NONE_THIS_RSP"},
        {"a master that invalidates itself",
         served(policy("<site-control permitted-cross-domain-policies=\"none\"/><allow-access-from domain=\"*\"/>"),
                "text/xml"),
         "", "refused", "IDS_CONSOLE_MASTER_SELF_INVALIDATED"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        console.lines.clear();
        LoopbackHttpServer target(nullptr, "127.0.0.2");
        if (!c.master.empty())
            target.respondAt("/crossdomain.xml", c.master);
        std::string url = target.url("/d.txt");
        if (!c.sub.empty()) {
            target.respondAt("/sub/crossdomain.xml", c.sub);
            files().loadPolicyFile(target.url("/sub/crossdomain.xml").c_str(), requester);
            url = target.url("/sub/d.txt");
        }
        check(url);
        EXPECT_EQ(answer(), std::string(c.answer) + " " + url);
        EXPECT_TRUE(console.has(c.logged)) << ::testing::PrintToString(console.lines);
    }
}

// The requests the policies judge: a sub-folder file grants nothing
// outside its folder; header grants name the headers.
TEST_F(PolicyFilesTest, GrantsCoverTheirFolderAndNameTheirHeaders)
{
    LoopbackHttpServer target(nullptr, "127.0.0.2");
    target.respondAt("/crossdomain.xml",
                     served(policy("<site-control permitted-cross-domain-policies=\"all\"/>"
                                   "<allow-http-request-headers-from domain=\"127.0.0.1\" headers=\"X-Own*\"/>"),
                            "text/xml"));
    target.respondAt("/sub/crossdomain.xml", served(policy("<allow-access-from domain=\"127.0.0.1\"/>"), "text/xml"));
    files().loadPolicyFile(target.url("/sub/crossdomain.xml").c_str(), requester);
    check(target.url("/sub/d.txt"));
    EXPECT_EQ(answer(), "allowed " + target.url("/sub/d.txt"));
    check(target.url("/d.txt"));
    EXPECT_EQ(answer(), "refused " + target.url("/d.txt"));
    check(target.url("/d.txt"), {"X-OWN-NAME"});
    EXPECT_EQ(answer(), "allowed " + target.url("/d.txt"));
    check(target.url("/d.txt"), {"X-Other"});
    EXPECT_EQ(answer(), "refused " + target.url("/d.txt"));
}

// A socket target asks the host's socket policy server on the master port
// with "<policy-file-request/>" and a zero byte.
TEST_F(PolicyFilesTest, SocketPolicyServersAnswerTheRequest)
{
    const struct {
        const char* what;
        std::string reply;
        const char* answer;
        const char* logged;
    } cases[] = {
        {"a grant", policy("<allow-access-from domain=\"*\" to-ports=\"1024-65535\"/>") + std::string(1, '\0'),
         "allowed", nullptr},
        // A file from a port of 1024 or above grants no port below it.
        {"ports below 1024", policy("<allow-access-from domain=\"*\" to-ports=\"80\"/>") + std::string(1, '\0'),
         "refused", "IDS_CONSOLE_POLICY_FILE_BAD_PORT_SPEC 80"},
        {"too big", policy(std::string(21000, ' ')), "refused", "IDS_CONSOLE_POLICY_FILE_TOO_BIG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        console.lines.clear();
        std::vector<std::string> requests;
        LoopbackSocketServer server([&](LoopbackSocketServer::Connection& connection) {
            requests.push_back(connection.receive(23));
            connection.send(c.reply);
        });
        files().setMasterPort(server.port());
        const std::string target = "xmlsocket://127.0.0.1:" + std::to_string(closedPort());
        check(target);
        EXPECT_EQ(answer(), std::string(c.answer) + " " + target);
        if (c.logged)
            EXPECT_TRUE(console.has(c.logged)) << ::testing::PrintToString(console.lines);
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests[0], std::string("<policy-file-request/>\0", 23));
        files().clear();
    }
}

// At most two socket fetches run; one that gets no answer ends after 3000
// ms of the player's clock and lets the next start.
TEST_F(PolicyFilesTest, SocketFetchesAreBoundedInNumberAndTime)
{
    LoopbackSocketServer first([](LoopbackSocketServer::Connection& connection) { connection.receive(1 << 20); });
    const int32_t port = first.port();
    LoopbackSocketServer second([](LoopbackSocketServer::Connection& connection) { connection.receive(1 << 20); },
                                AF_INET, "127.0.0.2", port);
    LoopbackSocketServer third([](LoopbackSocketServer::Connection& connection) {
        connection.send(policy("<allow-access-from domain=\"*\" to-ports=\"*\"/>") + std::string(1, '\0'));
    }, AF_INET, "127.0.0.3", port);
    files().setMasterPort(port);
    servesMessages = false;
    const std::string targetPort = std::to_string(closedPort());
    // Files are served newest first: the oldest check waits.
    for (const char* host : {"127.0.0.3", "127.0.0.1", "127.0.0.2"})
        check(std::string("xmlsocket://") + host + ":" + targetPort);
    turn();
    EXPECT_EQ(socketFetchesRunning(), 2);
    EXPECT_TRUE(eventually([&] {
        turn();
        return first.connections() == 1 && second.connections() == 1;
    }));
    EXPECT_EQ(third.connections(), 0);
    for (int i = 0; i < 5; ++i)
        turn();
    EXPECT_TRUE(answers.empty()) << "nothing answers before the time-out";
    clock.advanceMs(3000);
    turn();
    EXPECT_TRUE(console.has("IDS_CONSOLE_POLICY_FILE_SOCK_TIMEOUT"));
    EXPECT_TRUE(eventually([&] {
        turn();
        return answers.size() == 3;
    }));
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers, (std::vector<std::string>{"allowed xmlsocket://127.0.0.3:" + targetPort,
                                                 "refused xmlsocket://127.0.0.1:" + targetPort,
                                                 "refused xmlsocket://127.0.0.2:" + targetPort}));
    answers.clear();
}

// A line is the severity's prefix, the message and its arguments, with no
// user name or password of a URL.
TEST_F(PolicyFilesTest, LogLinesLeaveOutUserInformation)
{
    files().log(PolicyFileManager::kError, "IDS_CONSOLE_NO_POLICY_FILE", {"http://user:secret@127.0.0.2/crossdomain.xml"});
    files().log(PolicyFileManager::kInfo, "IDS_CONSOLE_GOOD_POLICY_FILE", {"http://127.0.0.2/crossdomain.xml"});
    EXPECT_EQ(console.lines,
              (std::vector<std::string>{"IDS_CONSOLE_PREFIX_ERROR IDS_CONSOLE_NO_POLICY_FILE http://127.0.0.2/crossdomain.xml\n"}))
        << "informational lines do not reach the debugger";
}

} // namespace
} // namespace coreplayer
