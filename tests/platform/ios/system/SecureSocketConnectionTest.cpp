/*
 * Runs the TLS client connection against real servers on the loopback interface and checks its
 * result codes, modes, callbacks and traffic. A connect and its handshake run on an I/O thread;
 * the test thread waits for connectRunning() to turn false and then calls pump(), after which the
 * mode and the recorded reports are examined. OpenSslServer plays a complete server, LoopbackPeer
 * one that never answers, and StalledReader one that stops after the handshake. Two of the tests
 * install a virtual clock, so that long time limits pass quickly. The trusted authority is set
 * through a static call for each test and replaced at its end.
 */
#include <gtest/gtest.h>

#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/runloop/VirtualClock.h"
#include "platform/ios/system/SecureSocketConnection.h"
#include "player/core/PlayerFixture.h"
#include "player/core/player/PlayerAsyncTaskList.h"
#include "tests/Eventually.h"
#include "tests/TestCertificates.h"
#include "tests/platform/ios/system/LoopbackPeer.h"
#include "tests/platform/ios/system/OpenSslServer.h"

namespace vyr {
namespace {

using coreplayer::BufferedConnection;

// A secured connection that keeps what it reports.
class ReportingConnection : public SecureSocketConnection {
public:
    using SecureSocketConnection::SecureSocketConnection;

    // The reports are kept in order of arrival, so a comparison with a one-element list also
    // proves that nothing was reported twice.
    void onConnectResult(bool failed) override { reports.push_back(failed ? "connect failed" : "connected"); }
    void onClosed() override { reports.push_back("closed"); }
    void onIncomingData(int32_t kind, const uint8_t* data, int32_t length) override
    {
        // The bytes carry no terminator, so the length decides how much is kept. Other kinds of
        // incoming data are ignored.
        if (kind == kData)
            received.append(reinterpret_cast<const char*>(data), size_t(length));
    }

    std::vector<std::string> reports;
    std::string received;
};

class SecureSocketConnectionTest : public coreplayer::PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        // The authority has to be in place before a test connects, or the handshakes expected to
        // succeed would find no trusted signer.
        ASSERT_TRUE(host::TlsClientContext::installAuthorities(certificates.authorityPem()));
    }
    void TearDown() override
    {
        host::TlsClientContext::installAuthorities("");
        PlayerFixture::TearDown();
    }

    // The tests hold the connection by reference and never delete it; one that is still open is
    // ended with setMode(kClosed, true).
    ReportingConnection& makeConnection() { return *new ReportingConnection(globals->asyncTasks(), player); }

    // Connects, waits for the I/O thread's result and applies it.
    ReportingConnection& connectTo(const char* host, int32_t port)
    {
        ReportingConnection& connection = makeConnection();
        EXPECT_TRUE(connection.connect(host, port));
        // The handshake's outcome belongs to the I/O thread until connectRunning() is false. A
        // pump before that would leave the mode at kResolving, and the checks that follow in the
        // tests would fail.
        EXPECT_TRUE(eventually([&] { return !connection.connectRunning(); }));
        connection.pump();
        return connection;
    }

    OpenSslServer serverWith(TestCertificates::Server server, std::vector<std::string> options = {},
                             const std::string& host = "127.0.0.1")
    {
        // The pair names a certificate file and its key file, which the server loads; which server
        // is chosen decides what the client will find wrong.
        const auto [certificateFile, keyFile] = certificates.serverFiles(server);
        return OpenSslServer(certificateFile, keyFile, std::move(options), host);
    }

    // The alternative names cover the hosts the tests connect to by address, IPv4 and IPv6, and by
    // name. Without the matching entry, a handshake with the loopback server would end in a
    // principal mismatch.
    TestCertificates certificates{"secure-socket", "IP:127.0.0.1,IP:::1,DNS:localhost"};
};

// One server certificate and the host name used to reach it, with the result code the handshake
// must end in.
struct CertificateCase {
    const char* name;
    TestCertificates::Server server;
    const char* host;
    int32_t result;
};

TEST_F(SecureSocketConnectionTest, TheHandshakesResultNamesWhatWasWrongWithTheServersCertificate)
{
    const CertificateCase cases[] = {
        {"valid", TestCertificates::kLoopbackServer, "127.0.0.1", SecureSocketConnection::kSslOk},
        {"valid by name", TestCertificates::kLoopbackServer, "localhost", SecureSocketConnection::kSslOk},
        {"another host's", TestCertificates::kOtherNameServer, "127.0.0.1", SecureSocketConnection::kSslCertPrincipalMismatch},
        {"expired", TestCertificates::kExpiredServer, "127.0.0.1", SecureSocketConnection::kSslCertExpired},
        {"not yet valid", TestCertificates::kNotYetValidServer, "127.0.0.1", SecureSocketConnection::kSslCertNotYetValid},
    };
    for (const CertificateCase& test : cases) {
        SCOPED_TRACE(test.name);
        OpenSslServer server = serverWith(test.server);
        ASSERT_NE(server.port(), 0);
        ReportingConnection& connection = connectTo(test.host, server.port());
        EXPECT_EQ(connection.connectionResult(), test.result);
        // The remaining expectations follow from the result. For the expired certificate this is
        // false, so the connection must be closed, have reported just "connect failed" and hold no
        // server certificate.
        const bool trusted = test.result == SecureSocketConnection::kSslOk;
        EXPECT_EQ(connection.mode(), trusted ? BufferedConnection::kOpen : BufferedConnection::kClosed);
        EXPECT_EQ(connection.reports, std::vector<std::string>{trusted ? "connected" : "connect failed"});
        EXPECT_EQ(connection.serverCertificate().empty(), !trusted);
        // The connection is closed while its server still exists, because the server goes out of
        // scope with this round of the loop.
        connection.setMode(BufferedConnection::kClosed, true);
    }
}

TEST_F(SecureSocketConnectionTest, AServerOfAnAuthorityNobodyTrustsIsRefused)
{
    // A second authority that is never installed. Its server certificate is of the same kind the
    // other tests accept, which leaves the signer as the reason for the refusal.
    TestCertificates stranger("secure-socket-stranger");
    const auto [certificateFile, keyFile] = stranger.serverFiles(TestCertificates::kLoopbackServer);
    OpenSslServer server(certificateFile, keyFile, {});
    ReportingConnection& connection = connectTo("127.0.0.1", server.port());
    EXPECT_EQ(connection.connectionResult(), SecureSocketConnection::kSslCertUntrustedSigners);
    EXPECT_EQ(connection.mode(), BufferedConnection::kClosed);
}

// However good the server, a chain the script gave is never taken, and
// old content gets no TLS at all.
TEST_F(SecureSocketConnectionTest, ChainCertificatesAndOldContentNeverConnect)
{
    {
        OpenSslServer server = serverWith(TestCertificates::kLoopbackServer);
        ReportingConnection& connection = makeConnection();
        // The certificate is added before connect(). The server itself is one the client would
        // accept, so kSslCertApiError can come only from the added chain.
        connection.addChainBuildingCertificate({0x30, 0x00}, true);
        ASSERT_TRUE(connection.connect("127.0.0.1", server.port()));
        EXPECT_TRUE(eventually([&] { return !connection.connectRunning(); }));
        connection.pump();
        EXPECT_EQ(connection.connectionResult(), SecureSocketConnection::kSslCertApiError);
        EXPECT_EQ(connection.mode(), BufferedConnection::kClosed);
    }
    {
        // The version is changed before the connection is made. The last version without TLS must
        // be refused with kSslNotAvailable, and the next one up, set below, must be supported
        // again; together they pin the boundary.
        player->versions().apiVersion = SecureSocketConnection::kLastApiVersionWithoutTls;
        EXPECT_FALSE(SecureSocketConnection::secureSocketSupported(*player));
        OpenSslServer server = serverWith(TestCertificates::kLoopbackServer);
        ReportingConnection& connection = connectTo("127.0.0.1", server.port());
        EXPECT_EQ(connection.connectionResult(), SecureSocketConnection::kSslNotAvailable);
        EXPECT_EQ(connection.reports, std::vector<std::string>{"connect failed"});
        player->versions().apiVersion = SecureSocketConnection::kLastApiVersionWithoutTls + 1;
        EXPECT_TRUE(SecureSocketConnection::secureSocketSupported(*player));
    }
}

TEST_F(SecureSocketConnectionTest, WrittenBytesReachTheServerAndItsRepliesComeBack)
{
    for (const char* host : {"127.0.0.1", "[::1]"}) {
        SCOPED_TRACE(host);
        // With "-rev" the OpenSSL test server sends each line back reversed. It works by lines, so
        // the text needs its newline, which stays at the end of the reply.
        OpenSslServer server = serverWith(TestCertificates::kLoopbackServer, {"-rev"}, host);
        ASSERT_NE(server.port(), 0);
        ReportingConnection& connection = connectTo(host, server.port());
        ASSERT_EQ(connection.mode(), BufferedConnection::kOpen);
        connection.writeString("secured bytes\n");
        // Pumping moves the data, and the reply may arrive in pieces, so the loop goes on until 14
        // bytes are there: the 13 characters and the newline.
        ASSERT_TRUE(eventually([&] {
            connection.pump();
            return connection.received.size() >= 14;
        }));
        EXPECT_EQ(connection.received, "setyb deruces\n");
        connection.setMode(BufferedConnection::kClosed, true);
    }
}

// The second half pins TLS 1.2, whose suites the "-cipher" option governs; those of TLS 1.3 are
// set separately. It also adds eNULL by name, because OpenSSL's ALL leaves out the suites without
// encryption.
TEST_F(SecureSocketConnectionTest, OnlyTls12AndLaterConnectAndNoWeakSuiteIsOffered)
{
    struct ProtocolCase {
        const char* option;
        bool connects;
    };
    // The server is let down to the oldest protocols, so that only the
    // client's floor refuses them.
    const ProtocolCase cases[] = {
        {"-tls1", false}, {"-tls1_1", false}, {"-tls1_2", true}, {"-tls1_3", true}};
    for (const ProtocolCase& test : cases) {
        SCOPED_TRACE(test.option);
        OpenSslServer server = serverWith(TestCertificates::kLoopbackServer, {test.option, "-cipher", "ALL@SECLEVEL=0"});
        ASSERT_NE(server.port(), 0);
        ReportingConnection& connection = connectTo("127.0.0.1", server.port());
        // Too old a protocol shows up as a failed handshake and not as a certificate error, since
        // no certificate is judged before the version is agreed.
        EXPECT_EQ(connection.connectionResult(),
                  test.connects ? SecureSocketConnection::kSslOk : SecureSocketConnection::kSslHandshakeFailed);
        connection.setMode(BufferedConnection::kClosed, true);
    }
    // A server that takes every suite of its library shares with the client
    // all that the client offers.
    OpenSslServer server = serverWith(TestCertificates::kLoopbackServer, {"-tls1_2", "-cipher", "ALL:eNULL@SECLEVEL=0"});
    ReportingConnection& connection = connectTo("127.0.0.1", server.port());
    EXPECT_EQ(connection.connectionResult(), SecureSocketConnection::kSslOk);
    // The server prints what the client offered once its one connection ended.
    connection.setMode(BufferedConnection::kClosed, true);
    const std::string& printed = server.readUntil("CONNECTION CLOSED", OpenSslServer::kStartLimitMs);
    const size_t list = printed.find("Shared ciphers:");
    ASSERT_NE(list, std::string::npos) << printed;
    // The list is cut at the end of its line so that later output can't match. If no newline was
    // printed, the count becomes very large and substr stops at the end of the text.
    const std::string offered = printed.substr(list, printed.find('\n', list) - list);
    // The names are matched as parts of suite names, so "DES" also finds DES-CBC3-SHA.
    for (const char* weak : {"RC4", "DES", "NULL", "EXP", "RC2", "IDEA", "ADH", "AECDH", "MD5"})
        EXPECT_EQ(offered.find(weak), std::string::npos) << weak << " in " << offered;
}

// A peer that accepts and never says a word.
class SilentServerTest : public SecureSocketConnectionTest {
protected:
    // Returns once the peer has taken the TCP connection and the client is in kHandshaking. From
    // there the client waits for an answer that never comes, so the tests can act in the middle of
    // a handshake.
    ReportingConnection& handshakingConnection()
    {
        ReportingConnection& connection = makeConnection();
        EXPECT_TRUE(connection.connect(peer.host(), peer.port()));
        EXPECT_NE(peer.accept(), -1);
        EXPECT_TRUE(eventually([&] { return connection.tlsState() == SecureSocketConnection::kHandshaking; }));
        return connection;
    }

    LoopbackPeer peer;
};

TEST_F(SilentServerTest, TheHandshakeWaitsUntilTheConnectionIsClosed)
{
    ReportingConnection& connection = handshakingConnection();
    // Real time passes here to show that the handshake neither fails nor finishes by itself and
    // that a pump meanwhile changes nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    connection.pump();
    EXPECT_TRUE(connection.connectRunning());
    EXPECT_EQ(connection.mode(), BufferedConnection::kResolving);
    // A second connect is refused while the first is still running.
    EXPECT_FALSE(connection.connect(peer.host(), peer.port()));
    connection.setMode(BufferedConnection::kClosed, true);
    // Closing only asks the I/O thread to stop. It needs a moment to notice, after which the
    // result reads kSslNoConnection.
    EXPECT_TRUE(eventually([&] { return !connection.connectRunning(); }));
    EXPECT_EQ(connection.connectionResult(), SecureSocketConnection::kSslNoConnection);
}

TEST_F(SilentServerTest, AConnectionNotSecuredInFifteenSecondsIsClosedAndItsHandshakeEnds)
{
    host::VirtualClock clock(1000);
    // The clock is installed before the connect, so the limit is counted from its 1000 ms and
    // moves only when the test advances it.
    clock.install();
    ReportingConnection& connection = handshakingConnection();
    EXPECT_FALSE(connection.connect(peer.host(), peer.port()));
    // Exactly at the limit the connection is still allowed to go on; the one extra millisecond
    // below is what ends it.
    clock.advanceMs(SecureSocketConnection::kConnectLimitMs);
    connection.pump();
    EXPECT_EQ(connection.mode(), BufferedConnection::kResolving);
    clock.advanceMs(1);
    connection.pump();
    // The pump reports the failure at once, without waiting for the I/O thread. That thread ends
    // later, and the pump after it must not report the same failure again.
    EXPECT_EQ(connection.reports, std::vector<std::string>{"connect failed"});
    EXPECT_TRUE(eventually([&] { return !connection.connectRunning(); }));
    EXPECT_EQ(connection.connectionResult(), SecureSocketConnection::kSslNoConnection);
    connection.pump();
    EXPECT_EQ(connection.mode(), BufferedConnection::kClosed);
    EXPECT_EQ(connection.reports.size(), 1u);
}

// A TLS server of the test's that shakes hands and then reads nothing.
class StalledReader {
public:
    // The thread starts in the constructor's body, when every member it touches has been
    // initialised. It accepts one client.
    explicit StalledReader(const TestCertificates& certificates)
        : m_context(certificates.serverContext(TestCertificates::kLoopbackServer))
    {
        m_thread = std::thread([this] {
            const int fd = m_peer.accept();
            SSL* session = SSL_new(m_context);
            SSL_set_fd(session, fd);
            m_accepted = SSL_accept(session) == 1;
            // The session stays open but nothing is read from it, so the socket buffers fill up
            // and the client's writes stall.
            while (!m_done.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            SSL_free(session);
            m_peer.closeAccepted();
        });
    }
    ~StalledReader()
    {
        // The order matters: the flag lets the thread leave its loop, the join waits until it has
        // freed its session, and then the context goes.
        m_done.store(true);
        m_thread.join();
        SSL_CTX_free(m_context);
    }

    int32_t port() const { return m_peer.port(); }

private:
    LoopbackPeer m_peer;
    SSL_CTX* m_context;
    std::atomic<bool> m_accepted{false};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

TEST_F(SecureSocketConnectionTest, AWriteToAPeerThatStopsReadingGivesUpAfterFiveSecondsWithWhatItWrote)
{
    StalledReader server(certificates);
    ReportingConnection& connection = connectTo("127.0.0.1", server.port());
    ASSERT_EQ(connection.mode(), BufferedConnection::kOpen);
    // More than the two sockets' buffers hold.
    const std::vector<uint8_t> bytes(64u << 20, 'x');
    // The block is 64 << 20, or 67,108,864 bytes. The handshake is over by now and ran in real
    // time; the virtual clock below governs just the write.
    connection.writeBytes(bytes.data(), uint32_t(bytes.size()));

    host::VirtualClock clock(1000);
    clock.install();
    std::atomic<bool> writing{true};
    // The pump blocks this thread while it tries to write, so another one must move the clock. It
    // adds 100 ms about every real millisecond, which makes five seconds pass in 50 steps.
    std::thread ticking([&] {
        while (writing.load()) {
            clock.advanceMs(100);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    connection.pump();
    writing.store(false);
    // The ticking thread uses the clock and the flag on this stack, so it is joined before the
    // clock is read and before either goes away.
    ticking.join();
    // Some bytes must have gone out but not all, and giving up on the write must leave the
    // connection open.
    EXPECT_GT(connection.bytesSent(), 0u);
    EXPECT_LT(connection.bytesSent(), bytes.size());
    EXPECT_GE(clock.nowMs(), 1000u + SecureSocketConnection::kWaitPassMs * SecureSocketConnection::kWritePasses);
    EXPECT_EQ(connection.mode(), BufferedConnection::kOpen);
    connection.setMode(BufferedConnection::kClosed, true);
}

} // namespace
} // namespace vyr
