// 64 MiB written through a secured socket connection (the pumped path
// script's bytes take) to a loopback TLS server of this program, against a
// bare OpenSSL client writing the same bytes over the same protocol and
// cipher; and the handshake of each, from connect to an open connection.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

#include <openssl/ssl.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "BenchPlayer.h"
#include "host/securetransport/TlsClientContext.h"
#include "platform/ios/system/SecureSocketConnection.h"
#include "player/core/player/PlatformGlobals.h"
#include "TestCertificates.h"

namespace {

// Four cases share one server thread, which takes connections one after another, reads each to its
// end and queues its byte count. main builds the certificates, server, player and payload and
// publishes them through the g_ pointers, which the cases read. A case opens a connection, uses
// it, closes it, then takes one count with nextReceived(). The counts carry no mark of their
// connection, so a count left in the queue would be read as the next iteration's.
constexpr size_t kPayloadBytes = size_t(64) << 20;

// Accepts connections on a loopback port and reads each to its end, telling
// how many bytes each brought.
class DrainingServer {
public:
    explicit DrainingServer(const vyr::TestCertificates& certificates)
        : m_context(certificates.serverContext(vyr::TestCertificates::kLoopbackServer))
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The address leaves the port at 0, so the kernel picks a free one and getsockname reads
        // it back. m_port stays 0 if any of the three calls fails.
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(m_listener, 8) == 0
            && getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
        // Started in the body, not the initializer list: m_lock, m_done and m_counts are declared
        // after m_thread, and serve() needs them constructed and the socket listening.
        m_thread = std::thread([this] { serve(); });
    }
    ~DrainingServer()
    {
        // Shutting the listener down makes a blocked accept4 fail, which ends serve(). Without it
        // the join below could wait forever. The context is freed after the join because serve()
        // makes sessions from it.
        shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
        SSL_CTX_free(m_context);
    }

    int32_t port() const { return m_port; }

    // Waits for the next connection's end; its byte count.
    size_t nextReceived()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        // The predicate is checked before sleeping, so a count pushed before this call is not
        // missed.
        m_done.wait(hold, [&] { return !m_counts.empty(); });
        const size_t count = m_counts.front();
        m_counts.erase(m_counts.begin());
        return count;
    }

private:
    void serve()
    {
        std::vector<char> buffer(1 << 16);
        for (;;) {
            const int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd == -1)
                return;
            SSL* session = SSL_new(m_context);
            SSL_set_fd(session, fd);
            size_t total = 0;
            // A failed handshake still queues a count, of 0, so a waiting nextReceived() wakes and
            // the caller's comparison fails instead of hanging.
            if (SSL_accept(session) == 1) {
                size_t got = 0;
                // The loop ends alike on a clean TLS close, a dropped connection or an error; the
                // total alone tells whether everything came.
                while (SSL_read_ex(session, buffer.data(), buffer.size(), &got) == 1)
                    total += got;
            }
            SSL_free(session);
            ::close(fd);
            std::lock_guard<std::mutex> hold(m_lock);
            m_counts.push_back(total);
            m_done.notify_one();
        }
    }

    SSL_CTX* m_context;
    int m_listener = -1;
    int32_t m_port = 0;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_done;
    std::vector<size_t> m_counts;
};

// Benchmark functions receive only their State, so they reach the shared objects here. The
// pointers are set in main before the cases run, most of them to locals of its lambda.
vyr::TestCertificates* g_certificates = nullptr;
DrainingServer* g_server = nullptr;
bench::BenchGlobals* g_globals = nullptr;
coreplayer::CorePlayer* g_player = nullptr;
const std::vector<uint8_t>* g_payload = nullptr;

vyr::SecureSocketConnection& openConnection()
{
    auto* connection = new vyr::SecureSocketConnection(g_globals->asyncTasks(), g_player);
    connection->connect("127.0.0.1", g_server->port());
    // This thread only yields until the connect has finished; one pump() then follows before a
    // caller looks at mode().
    while (connection->connectRunning())
        std::this_thread::yield();
    connection->pump();
    return *connection;
}

void BM_SecureSocketWrite(benchmark::State& state)
{
    for (auto _ : state) {
        vyr::SecureSocketConnection& connection = openConnection();
        if (connection.mode() != coreplayer::BufferedConnection::kOpen) {
            state.SkipWithError("the connection did not open");
            return;
        }
        connection.writeBytes(g_payload->data(), uint32_t(g_payload->size()));
        // bytesSent() is driven forward by pumping here, until all 67,108,864 bytes are out.
        while (connection.bytesSent() < g_payload->size())
            connection.pump();
        // The close must come before nextReceived(), as the server queues a count only once the
        // connection has ended.
        connection.setMode(coreplayer::BufferedConnection::kClosed, true);
        if (g_server->nextReceived() != kPayloadBytes)
            state.SkipWithError("the server got another count");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayloadBytes));
}

SSL_CTX* bareClientContext()
{
    // Built on the first call and shared by every later bare session, so the authority is parsed
    // once.
    static SSL_CTX* context = [] {
        SSL_CTX* made = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_min_proto_version(made, TLS1_2_VERSION);
        SSL_CTX_set_verify(made, SSL_VERIFY_PEER, nullptr);
        const std::string pem = g_certificates->authorityPem();
        // The BIO reads the string in place without copying it, so pem has to outlive it.
        BIO* in = BIO_new_mem_buf(pem.data(), int(pem.size()));
        X509* authority = PEM_read_bio_X509(in, nullptr, nullptr, nullptr);
        // The store takes its own reference to the certificate, so the local one is released right
        // after.
        X509_STORE_add_cert(SSL_CTX_get_cert_store(made), authority);
        X509_free(authority);
        BIO_free(in);
        return made;
    }();
    return context;
}

// A blocking socket with an SSL session over it, verified as the connection is.
SSL* bareSession(int& fd)
{
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(g_server->port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return nullptr;
    SSL* session = SSL_new(bareClientContext());
    SSL_set_fd(session, fd);
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(session), "127.0.0.1");
    if (SSL_connect(session) != 1) {
        SSL_free(session);
        return nullptr;
    }
    return session;
}

void BM_BareOpenSslWrite(benchmark::State& state)
{
    for (auto _ : state) {
        int fd = -1;
        SSL* session = bareSession(fd);
        if (!session) {
            state.SkipWithError("the bare session did not open");
            return;
        }
        size_t written = 0;
        while (written < g_payload->size()) {
            size_t moved = 0;
            // With partial writes not enabled on a blocking socket, one successful call takes the
            // whole remainder, so the loop normally runs once.
            if (SSL_write_ex(session, g_payload->data() + written, g_payload->size() - written, &moved) != 1)
                break;
            written += moved;
        }
        // The server's unread tickets would turn an early close into a
        // reset that loses what it has not read yet.
        SSL_shutdown(session);
        ::shutdown(fd, SHUT_WR);
        // The wait for the server's count stands before the close, so the socket stays open until
        // the server has read to the end.
        const size_t received = g_server->nextReceived();
        SSL_free(session);
        ::close(fd);
        if (received != kPayloadBytes || written != kPayloadBytes)
            state.SkipWithError(("the server got " + std::to_string(received) + " of " + std::to_string(written)).c_str());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayloadBytes));
}

void BM_SecureSocketHandshake(benchmark::State& state)
{
    for (auto _ : state) {
        vyr::SecureSocketConnection& connection = openConnection();
        // Closing and draining are left out of the time, but the count must still be taken to keep
        // the queue in step.
        state.PauseTiming();
        connection.setMode(coreplayer::BufferedConnection::kClosed, true);
        g_server->nextReceived();
        state.ResumeTiming();
    }
}

void BM_BareOpenSslHandshake(benchmark::State& state)
{
    for (auto _ : state) {
        int fd = -1;
        SSL* session = bareSession(fd);
        state.PauseTiming();
        SSL_shutdown(session);
        ::shutdown(fd, SHUT_WR);
        g_server->nextReceived();
        SSL_free(session);
        ::close(fd);
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The server's own session writes its tickets with write(2) to clients
    // that may have closed already.
    signal(SIGPIPE, SIG_IGN);
    return bench::runPlayerBenchmarks(argc, argv, [](auto& globals, const auto& collector) {
        vyr::TestCertificates certificates("bench-secure-socket");
        // The secured connection verifies against these authorities, so they go in before any case
        // connects.
        if (!host::TlsClientContext::installAuthorities(certificates.authorityPem()))
            return 1;
        DrainingServer server(certificates);
        const std::vector<uint8_t> payload(kPayloadBytes, 0x5a);
        g_certificates = &certificates;
        g_server = &server;
        g_globals = &globals;
        g_player = globals.createPlatformPlayer(collector.gc());
        g_payload = &payload;
        bench::registerPair("BM_SecureSocketWrite", BM_SecureSocketWrite, "BM_BareOpenSslWrite", BM_BareOpenSslWrite,
                            0);
        bench::registerPair("BM_SecureSocketHandshake", BM_SecureSocketHandshake, "BM_BareOpenSslHandshake",
                            BM_BareOpenSslHandshake, 0);
        // The two forms of the goal agree: 1 / 0.7 is about 1.43, so 100 ms for the bare client
        // allows 143 ms.
        bench::runWithRatios({"SecureSocket", "BareOpenSsl",
                              "time against a bare OpenSSL client (write goal <= 1.43, i.e. >= 0.7x its throughput; "
                              "the handshake is reported)",
                              false, 36, nullptr});
        // Tasks are purged while the player still exists, since each secured connection was built
        // on both.
        globals.asyncTasks().purge(nullptr);
        delete g_player;
        host::TlsClientContext::installAuthorities("");
        return 0;
    });
}
