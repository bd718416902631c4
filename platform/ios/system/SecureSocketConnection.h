#pragma once

// A stream connection secured with TLS: the I/O thread connects and then
// shakes hands, and the connection opens only when the peer's chain and
// name were verified. The handshake's result stays for the script's
// certificate status. The TLS state and session are kept under a lock the
// handshake leaves while it waits for the socket, so that a close from
// the player thread ends a handshake that waits for ever.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "host/securetransport/TlsClientContext.h"
#include "platform/ios/system/ThreadedSocketConnection.h"
#include "player/core/player/SecureConnection.h"

namespace vyr {

class SecureSocketConnection : public ThreadedSocketConnection, public coreplayer::SecureConnection {
public:
    enum Result : int32_t {
        kSslOk = 0,
        kSslNotAvailable = 1,
        kSslNoConnection = 2,
        kSslHandshakeFailed = 3,
        kSslApiFailure = 4,
        kSslCertExpired = 5,
        kSslCertPrincipalMismatch = 6,
        kSslCertUntrustedSigners = 7,
        kSslCertRevoked = 8,
        kSslCertInvalid = 9,
        kSslCertInvalidChain = 10,
        kSslCertNotYetValid = 11,
        kSslCertApiError = 12,
    };
    enum TlsState : int32_t { kNoConnection = 0, kTcpConnected = 1, kHandshaking = 2, kSecured = 3 };

    static constexpr int32_t kLastApiVersionWithoutTls = 50;
    static constexpr int32_t kWaitPassMs = 500;
    // Ten passes: a write gives up after five seconds.
    static constexpr int32_t kWritePasses = 10;

    SecureSocketConnection(coreplayer::PlayerAsyncTaskList& list, coreplayer::CorePlayer* player);
    ~SecureSocketConnection() override;

    static bool secureSocketSupported(const coreplayer::CorePlayer& player);

    // Certificates the script gave for building chains. A connection given
    // any trusted one never opens (kSslCertApiError): this transport takes
    // no chain of the script's. Untrusted ones are kept and take no part.
    void addChainBuildingCertificate(std::vector<uint8_t> der, bool trusted) override;
    size_t untrustedCertificateCount() const;
    int32_t connectionResult() const override { return m_connectionResult.load(std::memory_order_acquire); }
    int32_t tlsState() const;
    // The verified peer's certificate in DER while secured; empty otherwise.
    std::vector<uint8_t> serverCertificate() const override;
    coreplayer::SecureConnection* secured() override { return this; }

    int32_t send(const uint8_t* data, int32_t count) override;
    void closeSocket() override;

protected:
    bool finishConnect() override;
    int32_t readableState() const override;
    int32_t receiveInto(uint8_t* buffer, int32_t size) override;

private:
    static host::TlsStatus tlsRead(void* connection, void* data, size_t* length);
    static host::TlsStatus tlsWrite(void* connection, void* data, size_t* length);
    static int32_t resultOf(host::TlsStatus status);
    static std::vector<uint16_t> allowedSuites(const std::vector<uint16_t>& supported);

    int32_t handshake();
    // Sets the session's protocol floor, suites and peer name.
    bool configure(host::TlsClientContext& context) const;
    // Waits in passes for the socket to become readable or writable;
    // passes 0 waits without limit. False on a poll error, a close, or
    // when the passes ran out.
    bool waitForSocket(bool writable, int32_t passes) const;

    mutable std::recursive_mutex m_tlsLock;
    int32_t m_tlsState = kNoConnection;
    std::unique_ptr<host::TlsClientContext> m_session;
    std::vector<uint8_t> m_serverCertificate;
    std::vector<std::vector<uint8_t>> m_chainCertificates;
    std::vector<std::vector<uint8_t>> m_untrustedCertificates;
    std::atomic<int32_t> m_connectionResult{kSslNoConnection};
    const int32_t m_apiVersion;
};

} // namespace vyr
