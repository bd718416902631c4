#pragma once

// A TLS server that answers one connection on a loopback peer with the
// loopback certificate of the test's own authority.

#include <openssl/ssl.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/TestCertificates.h"
#include "tests/platform/ios/system/LoopbackPeer.h"

namespace vyr {

// Accepts one connection on its own thread, waits the given time, shakes
// hands, sends its greeting and keeps what the client sends first.
class TlsTestServer {
public:
    TlsTestServer(const TestCertificates& authority, int family, int delayMs, std::string greeting,
                  TestCertificates::Server serving = TestCertificates::kLoopbackServer)
        : m_peer(family), m_context(authority.serverContext(serving))
    {
        m_thread = std::thread([this, delayMs, greeting] { serve(delayMs, greeting); });
    }
    ~TlsTestServer()
    {
        m_thread.join();
        SSL_CTX_free(m_context);
    }

    int32_t port() const { return m_peer.port(); }
    // After the thread ended (the server's destruction or finish()).
    void finish() { m_thread.join(); m_thread = std::thread([] {}); }
    bool handshakeSucceeded() const { return m_handshake; }
    const std::string& received() const { return m_received; }

private:
    void serve(int delayMs, const std::string& greeting)
    {
        const int fd = m_peer.accept();
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        SSL* session = SSL_new(m_context);
        SSL_set_fd(session, fd);
        m_handshake = SSL_accept(session) == 1;
        if (m_handshake) {
            SSL_write(session, greeting.data(), int(greeting.size()));
            char buffer[64];
            const int got = SSL_read(session, buffer, sizeof buffer);
            if (got > 0)
                m_received.assign(buffer, size_t(got));
            SSL_shutdown(session);
        }
        SSL_free(session);
        m_peer.closeAccepted();
    }

    LoopbackPeer m_peer;
    SSL_CTX* m_context;
    std::thread m_thread;
    bool m_handshake = false;
    std::string m_received;
};

} // namespace vyr
