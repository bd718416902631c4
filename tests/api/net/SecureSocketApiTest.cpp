// Script SecureSockets against the library's own TLS server (`openssl
// s_server`) on a free loopback port, with certificates made at test time:
// what connects, the certificate status each certificate's fault gives,
// the support by API version, the chain certificates and the policy URL.

#include <gtest/gtest.h>

#include <openssl/x509.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Eventually.h"
#include "api/net/SecureSocketObject.h"
#include "host/securetransport/TlsClientContext.h"
#include "platform/ios/player/CTComponentFactory.h"
#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/net/PolicyFileChecks.h"
#include "player/core/player/PlayerSecurityState.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerCompatibilityFlags.h"
#include "player/net/security/SecurityContextTable.h"
#include "tests/TestCertificates.h"
#include "tests/api/EventTestSupport.h"
#include "tests/api/SandboxCallerFixture.h"
#include "tests/platform/ios/system/OpenSslServer.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/bytes/ByteArrayObject.h"

namespace coreplayer::api {
namespace {

using Journal = std::vector<std::string>;
using vyr::OpenSslServer;
using vyr::TestCertificates;

constexpr const char* kSecureEventTypes[] = {"connect", "socketData", "close", "ioError", "securityError"};

// Records the socket checks it is handed and refuses them.
class RefusingChecks : public PolicyFileChecks {
public:
    void checkPolicyAccess(PolicyCheckRequest& request) override
    {
        checks.push_back(std::string(request.targetUrl().text()) + " shown as " + request.displayUrl().text());
        request.complete(false);
    }
    void loadPolicyFile(const char*, SecurityContext*) override {}
    std::vector<std::string> checks;
};

class SecureSocketApiTest : public EventApiFixture {
protected:
    void SetUp() override
    {
        EventApiFixture::SetUp();
        player->setComponentFactory(new vyr::CTComponentFactory());
        showTree();
        application = sandbox("app:/main.swf", kSandboxApplication);
        ASSERT_TRUE(host::TlsClientContext::installAuthorities(certificates.authorityPem()));
    }

    void TearDown() override
    {
        host::TlsClientContext::installAuthorities("");
        player->seams().policyFileChecks = nullptr;
        EventApiFixture::TearDown();
    }

    SecurityContext* sandbox(const std::string& url, int32_t sandboxType)
    {
        return hold(player->securityContexts().createContext(UrlResolution::fromString(url.c_str(), nullptr),
                                                             sandboxType, 10, true, false));
    }

    std::string asCaller(SecurityContext* caller, const std::function<razuvez::Atom()>& body)
    {
        CallerMovie& movieOfCaller = callerMovies.emplace_back(caller);
        PlayerCodeContext* code = PlayerCodeContext::create(gc, core->apiDomainEnv(), 29,
                                                            PlayerCompatibilityFlags::create(gc, 29), &movieOfCaller);
        return outcome([&] {
            CodeContextScope scope(core, code);
            return body();
        });
    }

    // A new SecureSocket whose events go into the journal; null when its
    // construction raised, the error in the answer.
    razuvez::Atom newSocket(SecurityContext* maker, std::string* answer = nullptr)
    {
        razuvez::VmObject* socketClass = toplevel->apiClass(classes::zephyl_net_SecureSocket);
        razuvez::Atom argv[1] = {socketClass->toAtom()};
        razuvez::Atom made = razuvez::nullObjectAtom;
        const std::string raised = asCaller(maker, [&] { return made = socketClass->construct(0, argv); });
        if (answer)
            *answer = raised;
        if (!razuvez::isObjectAtom(made) || razuvez::isNull(made))
            return razuvez::nullObjectAtom;
        hold(razuvez::atomObject(made));
        for (const char* type : kSecureEventTypes)
            add(made, type, listener(type, [this, type](EventObject* event) { note(type, event); }));
        return made;
    }

    void note(const char* type, EventObject* event)
    {
        std::string line = type;
        if (line == "ioError" || line == "securityError")
            line += " " + text(get(event->toAtom(), "errorID"));
        events.push_back(line);
    }

    std::string run(razuvez::Atom socket, const char* method, std::initializer_list<razuvez::Atom> arguments = {})
    {
        return asCaller(application, [&] { return call(socket, method, arguments); });
    }

    std::string property(razuvez::Atom socket, const char* name)
    {
        return asCaller(application, [&] { return get(socket, name); });
    }

    razuvez::Atom str(const std::string& value) { return core->newStringFromUtf8CString(value.c_str())->toAtom(); }

    razuvez::Atom bytes(const std::vector<uint8_t>& content)
    {
        auto* bytesClass = static_cast<razuvez::ClassClosure*>(
            toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray));
        auto* made = static_cast<razuvez::ByteArrayObject*>(hold(bytesClass->constructObject()));
        made->byteArray().setLength(uint32_t(content.size()));
        std::copy(content.begin(), content.end(), made->byteArray().dataPointer());
        return made->toAtom();
    }

    // Turns the player until the journal's last line is one of the awaited.
    bool heardOneOf(std::initializer_list<const char*> lines)
    {
        return eventually([&] {
            player->deliverStreamData();
            player->serviceAsync(0);
            for (const char* line : lines) {
                if (!events.empty() && events.back() == line)
                    return true;
            }
            return false;
        });
    }

    OpenSslServer serverWith(TestCertificates& authority, TestCertificates::Server server,
                             std::vector<std::string> options = {})
    {
        const auto [certificateFile, keyFile] = authority.serverFiles(server);
        return OpenSslServer(certificateFile, keyFile, std::move(options));
    }

    TestCertificates certificates{"secure-socket-api"};
    std::deque<CallerMovie> callerMovies;
    Journal events;
    SecurityContext* application = nullptr;
};

TEST_F(SecureSocketApiTest, EachCertificatesFaultGivesItsStatusAndOnlyAVerifiedServerConnects)
{
    TestCertificates stranger("secure-socket-api-stranger");
    struct Case {
        const char* name;
        TestCertificates* authority;
        TestCertificates::Server server;
        const char* status;
    };
    const Case cases[] = {
        {"valid", &certificates, TestCertificates::kLoopbackServer, "trusted"},
        {"another host's", &certificates, TestCertificates::kOtherNameServer, "principalMismatch"},
        {"expired", &certificates, TestCertificates::kExpiredServer, "expired"},
        {"not yet valid", &certificates, TestCertificates::kNotYetValidServer, "notYetValid"},
        {"an unknown authority's", &stranger, TestCertificates::kLoopbackServer, "untrustedSigners"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        events.clear();
        OpenSslServer server = serverWith(*test.authority, test.server);
        ASSERT_NE(server.port(), 0);
        const razuvez::Atom socket = newSocket(application);
        EXPECT_EQ(property(socket, "serverCertificateStatus"), "unknown");
        ASSERT_EQ(run(socket, "connect", {str("127.0.0.1"), razuvez::intAtom(server.port())}), "undefined");
        ASSERT_TRUE(heardOneOf({"connect", "ioError 2031"}));
        const bool trusted = std::string(test.status) == "trusted";
        EXPECT_EQ(events, Journal{trusted ? "connect" : "ioError 2031"});
        EXPECT_EQ(property(socket, "serverCertificateStatus"), test.status);
        EXPECT_EQ(property(socket, "connected"), trusted ? "true" : "false");
        run(socket, "close");
    }
}

TEST_F(SecureSocketApiTest, WrittenBytesReachTheServerAndItsReplyComesBackAsSocketData)
{
    OpenSslServer server = serverWith(certificates, TestCertificates::kLoopbackServer, {"-rev"});
    const razuvez::Atom socket = newSocket(application);
    ASSERT_EQ(run(socket, "connect", {str("localhost"), razuvez::intAtom(server.port())}), "undefined");
    ASSERT_TRUE(heardOneOf({"connect", "ioError 2031"}));
    ASSERT_EQ(events.back(), "connect");
    run(socket, "writeUTFBytes", {str("secured\n")});
    run(socket, "flush");
    ASSERT_TRUE(eventually([&] {
        player->deliverStreamData();
        player->serviceAsync(0);
        return property(socket, "bytesAvailable") == "8";
    }));
    EXPECT_EQ(run(socket, "readUTFBytes", {razuvez::intAtom(8)}), "deruces\n");
    EXPECT_EQ(events.back(), "socketData");
    run(socket, "close");
}

TEST_F(SecureSocketApiTest, AChainCertificateMakesEveryConnectionInvalidAndBadOnesAreRefused)
{
    const razuvez::Atom socket = newSocket(application);
    EXPECT_NE(run(socket, "addBinaryChainBuildingCertificate", {razuvez::nullObjectAtom, razuvez::trueAtom})
                  .find("Error #2004"),
              std::string::npos);
    EXPECT_NE(run(socket, "addBinaryChainBuildingCertificate", {bytes({0x30, 0x03, 0x02, 0x01}), razuvez::trueAtom})
                  .find("Error #2004"),
              std::string::npos);
    std::vector<uint8_t> der(size_t(i2d_X509(certificates.certificate(TestCertificates::kLoopbackServer), nullptr)));
    unsigned char* out = der.data();
    i2d_X509(certificates.certificate(TestCertificates::kLoopbackServer), &out);
    EXPECT_EQ(run(socket, "addBinaryChainBuildingCertificate", {bytes(der), razuvez::trueAtom}), "undefined");

    OpenSslServer server = serverWith(certificates, TestCertificates::kLoopbackServer);
    ASSERT_EQ(run(socket, "connect", {str("127.0.0.1"), razuvez::intAtom(server.port())}), "undefined");
    ASSERT_TRUE(heardOneOf({"connect", "ioError 2031"}));
    EXPECT_EQ(events.back(), "ioError 2031");
    EXPECT_EQ(property(socket, "serverCertificateStatus"), "invalid");
    EXPECT_EQ(text(get(toplevel->apiClass(classes::zephyl_net_SecureSocket)->toAtom(), "SSL_CERT_API_ERROR")), "12");
}

TEST_F(SecureSocketApiTest, SupportStartsAfterApiVersion50)
{
    const razuvez::Atom socketClass = toplevel->apiClass(classes::zephyl_net_SecureSocket)->toAtom();
    player->versions().apiVersion = SecureSocketObject::kLastApiVersionWithoutTls;
    EXPECT_EQ(get(socketClass, "isSupported"), razuvez::falseAtom);
    std::string answer;
    EXPECT_TRUE(razuvez::isNull(newSocket(application, &answer)));
    EXPECT_NE(answer.find("Error #2014"), std::string::npos) << answer;
    player->versions().apiVersion = SecureSocketObject::kLastApiVersionWithoutTls + 1;
    EXPECT_EQ(get(socketClass, "isSupported"), razuvez::trueAtom);
}

// The policy check names the canonical address under "tlssocket://" while
// what is shown keeps the host as written.
TEST_F(SecureSocketApiTest, ThePolicyUrlIsATlsSocketUrlOfTheCanonicalHost)
{
    RefusingChecks checks;
    player->seams().policyFileChecks = &checks;
    SecurityContext* remote = sandbox("http://127.0.0.2/m.swf", kSandboxRemote);
    const razuvez::Atom socket = newSocket(remote);
    ASSERT_EQ(asCaller(remote, [&] { return call(socket, "connect", {str("0:0:0:0::1"), razuvez::intAtom(5000)}); }),
              "undefined");
    EXPECT_EQ(checks.checks, (std::vector<std::string>{"tlssocket://[::1]:5000 shown as 0:0:0:0::1:5000"}));
}

} // namespace
} // namespace coreplayer::api
