/*
 * Exercises CFStreamSocketPair over real loopback connections, first plain and then with TLS. The
 * unchecked opens can return before the connection is settled, so the outcome shows in read and
 * write: a positive count for bytes moved, 0 for nothing yet, -1 once the pair has failed or
 * closed. openSecureChecked instead waits for the handshake and returns a code. Secure tests
 * depend on a process-wide SocketStreams that must be installed before a pair opens. The later
 * tests put read, write and close on different threads to show that none of them holds up another.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/cfnetwork/SocketStreams.h"
#include "platform/ios/system/CFStreamSocketPair.h"
#include "tests/Eventually.h"
#include "tests/platform/ios/system/LoopbackPeer.h"
#include "tests/platform/ios/system/TlsTestServer.h"

namespace vyr {
namespace {

// Gathers bytes until count is reached, a read fails or 500 tries are spent; a read of 0 is simply
// tried again. A short result can therefore mean a closed pair or a peer that stayed silent, and
// callers tell these apart with a read of their own.
std::string readAll(CFStreamSocketPair& pair, size_t count)
{
    std::string text;
    uint8_t buffer[256];
    for (int tries = 0; text.size() < count && tries < 500; ++tries) {
        const int32_t got = pair.read(buffer, sizeof buffer);
        if (got < 0)
            break;
        text.append(reinterpret_cast<char*>(buffer), size_t(got));
    }
    return text;
}

// Retries only while nothing was accepted. A partial count or -1 ends the loop and is returned, so
// callers compare the result with the full length.
int32_t writeText(CFStreamSocketPair& pair, const std::string& text)
{
    int32_t written = 0;
    for (int tries = 0; written == 0 && tries < 500; ++tries)
        written = pair.write(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()));
    return written;
}

TEST(CFStreamSocketPair, APlainPairCarriesBytesBothWaysUntilClosed)
{
    LoopbackPeer peer;
    CFStreamSocketPair pair;
    ASSERT_TRUE(pair.open(peer.host(), peer.port()));
    ASSERT_NE(peer.accept(), -1);
    EXPECT_EQ(writeText(pair, "ping"), 4);
    EXPECT_EQ(peer.receive(4), "ping");
    uint8_t byte;
    // The peer has sent nothing yet: an open but idle pair gives 0, which must stay distinct from
    // the -1 of a closed one.
    EXPECT_EQ(pair.read(&byte, 1), 0);
    peer.sendText("pong");
    EXPECT_EQ(readAll(pair, 4), "pong");

    peer.closeAccepted();
    // The end of the stream may take a moment to arrive, and readAll spends that time retrying;
    // the single read after it can then expect -1 at once.
    EXPECT_EQ(readAll(pair, 1), "");
    EXPECT_EQ(pair.read(&byte, 1), -1);
    EXPECT_EQ(pair.close(), 1);
    EXPECT_EQ(pair.read(&byte, 1), -1);
    EXPECT_EQ(pair.write(&byte, 1), -1);
}

TEST(CFStreamSocketPair, AnUnreachablePeerFailsToOpen)
{
    int port;
    {
        // The listener is gone at the end of this block, which leaves a port number that was valid
        // but has nobody listening.
        LoopbackPeer gone;
        port = gone.port();
    }
    CFStreamSocketPair pair;
    uint8_t byte;
    // Loopback may refuse at once or only once the streams have opened.
    pair.open("127.0.0.1", port);
    EXPECT_EQ(pair.read(&byte, 1), -1);
    // A malformed host already fails in the open call, which gives false here and 0 from the
    // secure variant.
    EXPECT_FALSE(pair.open("[not a host", 80));
    EXPECT_EQ(pair.openSecure("[not a host", 80), 0);
    EXPECT_EQ(pair.read(&byte, 1), -1);
}

// Without a TLS context (here: authorities that do not parse) a checked
// secure open answers 9, and a pair opened before does not stay open.
TEST(CFStreamSocketPair, ACheckedSecureOpenWithoutATlsContextAnswersNineAndClosesThePair)
{
    host::SocketStreams broken("not a certificate");
    ASSERT_FALSE(broken.ready());
    LoopbackPeer peer;
    CFStreamSocketPair pair;
    // This open still uses the default streams. The broken ones are installed only afterwards, so
    // the second open alone meets them and has an open pair to close.
    ASSERT_TRUE(pair.open("127.0.0.1", peer.port()));
    host::SocketStreams::install(&broken);
    EXPECT_EQ(pair.openSecureChecked("127.0.0.1", peer.port()), 9);
    host::SocketStreams::install(nullptr);
    uint8_t byte;
    EXPECT_EQ(pair.read(&byte, 1), -1);
}

// Makes the streams trust the authority created for the test. They are installed by address, so
// TearDown clears them before the member that owns them is destroyed.
class SecurePairTest : public testing::Test {
protected:
    void SetUp() override
    {
        streams = std::make_unique<host::SocketStreams>(authority.authorityPem());
        ASSERT_TRUE(streams->ready());
        host::SocketStreams::install(streams.get());
    }
    void TearDown() override { host::SocketStreams::install(nullptr); }

    TestCertificates authority{"secure-pair", "DNS:localhost,IP:::1"};
    std::unique_ptr<host::SocketStreams> streams;
};

// The server shakes hands late, so the first read waits while the pair opens.
TEST_F(SecurePairTest, ASecurePairVerifiesTheServerAndWaitsForItsHandshake)
{
    for (const char* host : {"localhost", "::1"}) {
        // A leading colon marks the IPv6 literal, so the two passes cover a host name over IPv4
        // and an address over IPv6.
        TlsTestServer server(authority, host[0] == ':' ? AF_INET6 : AF_INET, 100, "hello");
        CFStreamSocketPair pair;
        ASSERT_EQ(pair.openSecure(host, server.port()), CFStreamSocketPair::kSecureConnection) << host;
        EXPECT_EQ(readAll(pair, 5), "hello") << host;
        EXPECT_EQ(writeText(pair, "hi"), 2);
        server.finish();
        EXPECT_TRUE(server.handshakeSucceeded());
        EXPECT_EQ(server.received(), "hi");
    }
}

// The streams name the check that failed.
int32_t verificationError(const TestCertificates& serving, const char* host)
{
    // Works on the streams directly, because the pair's read and write report a refusal only as -1
    // while the streams keep the verifier's own error.
    TlsTestServer server(serving, AF_INET, 0, "hello");
    std::unique_ptr<host::SocketStreamPair> streams = host::SocketStreams::current().createPair(host, server.port());
    EXPECT_TRUE(streams->open());
    EXPECT_TRUE(streams->setNegotiatedTls());
    EXPECT_TRUE(eventually([&] { return streams->status() != host::StreamStatus::Opening; }));
    EXPECT_EQ(streams->status(), host::StreamStatus::Error);
    return streams->error();
}

TEST_F(SecurePairTest, AServerWhoseNameOrAuthorityDoesNotMatchIsRefused)
{
    // The certificate names localhost and ::1, not 127.0.0.1.
    {
        TlsTestServer server(authority, AF_INET, 0, "hello");
        CFStreamSocketPair pair;
        // The open reports a secure connection although the name is wrong: the certificate is
        // checked later, during the handshake, and the refusal surfaces in the first read.
        ASSERT_EQ(pair.openSecure("127.0.0.1", server.port()), CFStreamSocketPair::kSecureConnection);
        uint8_t buffer[8];
        EXPECT_EQ(pair.read(buffer, sizeof buffer), -1);
        EXPECT_EQ(pair.write(buffer, 1), -1);
        EXPECT_EQ(pair.close(), 1);
    }
    EXPECT_EQ(verificationError(authority, "127.0.0.1"), X509_V_ERR_IP_ADDRESS_MISMATCH);
    // This authority is not the installed one, but its certificate does name localhost, so the
    // issuer is the only thing left to fail.
    TestCertificates stranger("secure-pair-stranger", "DNS:localhost");
    EXPECT_EQ(verificationError(stranger, "localhost"), X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY);
}

TEST_F(SecurePairTest, APairAlreadyConnectedCannotTurnSecure)
{
    LoopbackPeer peer;
    std::unique_ptr<host::SocketStreamPair> streams = host::SocketStreams::current().createPair(peer.host(), peer.port());
    ASSERT_TRUE(streams->open());
    // The wait matters: asked for straight after open, TLS is accepted, as in verificationError.
    // Here the streams must have reached Open first.
    ASSERT_TRUE(eventually([&] { return streams->status() != host::StreamStatus::Opening; }));
    ASSERT_EQ(streams->status(), host::StreamStatus::Open);
    EXPECT_FALSE(streams->setNegotiatedTls());
}

} // namespace
} // namespace vyr

namespace vyr {
namespace {

// A peer that answers the client's hello with bytes that are no TLS.
class PlainGreeter {
public:
    PlainGreeter()
    {
        // Accepting on a thread of its own lets the test thread sit in its open call while the
        // greeting is sent.
        m_thread = std::thread([this] {
            if (m_peer.accept() == -1)
                return;
            m_peer.sendText("RTMP is not TLS\r\n");
            m_peer.closeAccepted();
        });
    }
    // The thread uses m_peer, so it has to be joined before the members are destroyed.
    ~PlainGreeter() { m_thread.join(); }
    int32_t port() const { return m_peer.port(); }

private:
    LoopbackPeer m_peer;
    std::thread m_thread;
};

TEST_F(SecurePairTest, ACheckedSecureOpenNamesWhatFailed)
{
    // The test servers write through plain write(2): a client that hung up
    // on a refused chain must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    struct Case {
        TestCertificates::Server serving;
        const char* host;
        int32_t code;
    } cases[] = {
        {TestCertificates::kLoopbackServer, "localhost", CFStreamSocketPair::kSecureConnection},
        {TestCertificates::kExpiredServer, "localhost", 2},
        {TestCertificates::kNotYetValidServer, "localhost", 3},
        {TestCertificates::kOtherNameServer, "localhost", 4},
        {TestCertificates::kLoopbackServer, "127.0.0.1", 4},
    };
    // The certificates come from the trusted authority, so the dates or the name decide: 2 for
    // expired, 3 for not yet valid, 4 for a wrong name. The last row gets 4 from the certificate
    // that passes in the first, just by connecting to 127.0.0.1.
    for (const Case& c : cases) {
        TlsTestServer server(authority, AF_INET, 0, "hello", c.serving);
        CFStreamSocketPair pair;
        EXPECT_EQ(pair.openSecureChecked(c.host, server.port()), c.code) << c.serving << " " << c.host;
        pair.close();
    }
    {
        TestCertificates stranger("secure-pair-unknown", "DNS:localhost");
        TlsTestServer server(stranger, AF_INET, 0, "hello");
        CFStreamSocketPair pair;
        EXPECT_EQ(pair.openSecureChecked("localhost", server.port()), 6);
    }
    {
        // The reply cannot be read as TLS, so no certificate is ever judged and the code is 7
        // rather than one of the certificate codes.
        PlainGreeter plain;
        CFStreamSocketPair pair;
        EXPECT_EQ(pair.openSecureChecked("127.0.0.1", plain.port()), 7);
    }
    int port;
    {
        LoopbackPeer gone;
        port = gone.port();
    }
    CFStreamSocketPair pair;
    // With no connection there is no TLS result to name, and the answer is 0.
    EXPECT_EQ(pair.openSecureChecked("127.0.0.1", port), 0);
    uint8_t byte;
    EXPECT_EQ(pair.read(&byte, 1), -1);
}

TEST(CFStreamSocketPair, TheVerifiersCodesMapToTheStreamingLayersTlsCodes)
{
    // Several errors share a code: a bad signature gives 3 like a certificate not yet valid, both
    // name mismatches give 4 and the three issuer errors give 6. The two plain numbers at the end
    // give 7.
    struct Case {
        int32_t error;
        int32_t code;
    } cases[] = {
        {X509_V_ERR_CERT_HAS_EXPIRED, 2},
        {X509_V_ERR_CERT_NOT_YET_VALID, 3},
        {X509_V_ERR_CERT_SIGNATURE_FAILURE, 3},
        {X509_V_ERR_HOSTNAME_MISMATCH, 4},
        {X509_V_ERR_IP_ADDRESS_MISMATCH, 4},
        {X509_V_ERR_CERT_REVOKED, 5},
        {X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY, 6},
        {X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT, 6},
        {X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN, 6},
        {0x0A00010B, 7},
        {-1, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFStreamSocketPair::tlsResultCode(c.error), c.code) << c.error;
}

} // namespace
} // namespace vyr

namespace vyr {
namespace {

// A listener whose kernel completes the TCP handshake while nobody ever
// answers the TLS hello.
class SilentPeerTest : public SecurePairTest {
protected:
    LoopbackPeer silent;
};

// The read waits while the handshake never ends; a close from another
// thread must neither wait for it nor leave it waiting. The pair is shared
// so that a stuck thread, on failure, still has it.
TEST_F(SilentPeerTest, ACloseEndsAReadWaitingOnTheHandshakeAndReturnsAtOnce)
{
    auto pair = std::make_shared<CFStreamSocketPair>();
    ASSERT_EQ(pair->openSecure("localhost", silent.port()), CFStreamSocketPair::kSecureConnection);
    // 1 marks a read that has not returned. The silent peer sends no data, so 1 cannot also be a
    // real byte count here.
    auto read = std::make_shared<std::atomic<int32_t>>(1);
    auto closed = std::make_shared<std::atomic<bool>>(false);
    std::thread reader([pair, read] {
        uint8_t byte;
        *read = pair->read(&byte, 1);
    });
    std::thread closer([pair, closed] {
        // The pause lets the reader get into its read first. Should it be late, it finds the pair
        // closed and still gets -1.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pair->close();
        *closed = true;
    });
    const bool ended = eventually([&] { return closed->load() && read->load() != 1; });
    EXPECT_TRUE(ended);
    // Joining a stuck thread would hang the whole run, so both are detached; the shared pointers
    // they captured keep the pair and the results alive after the test returns.
    if (!ended) {
        reader.detach();
        closer.detach();
        return;
    }
    reader.join();
    closer.join();
    EXPECT_EQ(read->load(), -1);
    uint8_t byte;
    EXPECT_EQ(pair->write(&byte, 1), -1);
}

TEST_F(SilentPeerTest, ACheckedSecureOpenGivesUpOnceStopped)
{
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto code = std::make_shared<std::atomic<int32_t>>(-1);
    // The thread captures copies and owns its pair, so it can outlive the test if it has to be
    // detached. The stop condition must be asked again during the handshake, since it turns true
    // only after the open has begun.
    std::thread opener([port = silent.port(), stop, code] {
        CFStreamSocketPair pair;
        *code = pair.openSecureChecked("localhost", port, [stop] { return stop->load(); });
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Still -1 means no code has been stored, so the open has not given up by itself.
    EXPECT_EQ(code->load(), -1);
    *stop = true;
    const bool ended = eventually([&] { return code->load() != -1; });
    EXPECT_TRUE(ended);
    if (!ended) {
        opener.detach();
        return;
    }
    opener.join();
    // A stopped open gives 0, the same answer as a connection that never came about.
    EXPECT_EQ(code->load(), 0);
}

} // namespace
} // namespace vyr

namespace vyr {
namespace {

// Shakes hands, then sends the header of an application record and only
// part of its body, and keeps what the client writes meanwhile.
class PartRecordServer {
public:
    explicit PartRecordServer(const TestCertificates& authority)
        : m_context(authority.serverContext(TestCertificates::kLoopbackServer))
    {
        // Starting the thread in the constructor's body matters: serve uses the lock and the
        // flags, which are declared after m_thread and are initialized only by then.
        m_thread = std::thread([this] { serve(); });
    }
    ~PartRecordServer()
    {
        // The flag must be set before the join, or serve would keep looping and the join would
        // never return. The context is freed last, once the session made from it is gone.
        m_release = true;
        m_thread.join();
        SSL_CTX_free(m_context);
    }
    int32_t port() const { return m_peer.port(); }
    bool partSent() const { return m_partSent; }
    std::string received()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_received;
    }

private:
    void serve()
    {
        const int fd = m_peer.accept();
        SSL* session = SSL_new(m_context);
        SSL_set_fd(session, fd);
        if (SSL_accept(session) == 1) {
            // The five header bytes are type 0x17, version 3.3 and length 0x0040 = 64. Only 8 body
            // bytes follow, so the client keeps waiting for 56 more. They go out through the
            // socket itself, not the session, which would send whole records only.
            const uint8_t part[] = {0x17, 0x03, 0x03, 0x00, 0x40, 1, 2, 3, 4, 5, 6, 7, 8};
            ::send(fd, part, sizeof part, MSG_NOSIGNAL);
            // The handshake ended on the client's side before it did here.
            m_partSent = true;
            char buffer[64];
            // This blocks until the client writes; the unfinished record in the other direction
            // does not get in its way.
            const int got = SSL_read(session, buffer, sizeof buffer);
            if (got > 0) {
                std::lock_guard<std::mutex> hold(m_lock);
                m_received.assign(buffer, size_t(got));
            }
            // The connection stays until the test is done with it.
            while (!m_release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        SSL_free(session);
        m_peer.closeAccepted();
    }

    LoopbackPeer m_peer;
    SSL_CTX* m_context;
    std::thread m_thread;
    std::mutex m_lock;
    std::string m_received;
    std::atomic<bool> m_partSent{false};
    std::atomic<bool> m_release{false};
};

// A read waiting for the rest of a record held the one lock, so a write on
// another thread waited with it, and so did the close.
TEST_F(SecurePairTest, AReadWaitingForTheRestOfARecordNeitherHoldsUpAWriteNorTheClose)
{
    PartRecordServer server(authority);
    auto pair = std::make_shared<CFStreamSocketPair>();
    ASSERT_EQ(pair->openSecure("localhost", server.port()), CFStreamSocketPair::kSecureConnection);
    auto read = std::make_shared<std::atomic<int32_t>>(1);
    std::thread reader([pair, read] {
        uint8_t buffer[64];
        int32_t got = 0;
        // Looping on 0 means the reader ends only with bytes or with -1, so a stored result is
        // final.
        while (got == 0)
            got = pair->read(buffer, sizeof buffer);
        *read = got;
    });
    ASSERT_TRUE(eventually([&] { return server.partSent(); }));
    // Time for the reader to take the part in; the outcome does not depend on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // -2 marks a write that has not returned; writeText itself gives -1, 0 or a count.
    auto wrote = std::make_shared<std::atomic<int32_t>>(-2);
    std::thread writer([pair, wrote] { *wrote = writeText(*pair, "hi"); });
    const bool written = eventually([&] { return wrote->load() != -2; });
    EXPECT_TRUE(written);
    EXPECT_EQ(wrote->load(), 2);
    // Arrival at the server shows that the bytes really left while the read was still waiting, and
    // were not merely taken over by the pair.
    EXPECT_TRUE(eventually([&] { return server.received() == "hi"; }));
    EXPECT_EQ(read->load(), 1) << "the record never came whole";
    pair->close();
    const bool ended = eventually([&] { return read->load() != 1; });
    EXPECT_TRUE(ended);
    if (!written || !ended) {
        reader.detach();
        writer.detach();
        return;
    }
    reader.join();
    writer.join();
    // The server holds the connection until its destructor runs, so this -1 comes from the local
    // close and not from the peer hanging up.
    EXPECT_EQ(read->load(), -1);
}

} // namespace
} // namespace vyr
