#pragma once

// A client TLS session of stream type. Its bytes travel through the read
// and write functions its owner sets, so the owner keeps the socket and
// every wait; the session only encrypts, decrypts and verifies. The peer's
// chain is verified against the system's authorities and those installed
// here, and the name given as the peer's must match its certificate: a
// session never completes a handshake with an unverified peer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/securetransport/TlsStatus.h"

struct ssl_st;

namespace host {

// Moves up to *length bytes; *length tells how many moved. kTlsWouldBlock
// when the socket cannot take or give more now, kTlsClosedGraceful when
// the peer closed.
using TlsIoFunction = TlsStatus (*)(void* connection, void* data, size_t* length);

enum class TlsProtocol : int32_t { kTls12, kTls13 };

class TlsClientContext {
public:
    // Null when the library could not make a session.
    static std::unique_ptr<TlsClientContext> create();
    ~TlsClientContext();
    TlsClientContext(const TlsClientContext&) = delete;
    TlsClientContext& operator=(const TlsClientContext&) = delete;

    // The authorities of the PEM text are trusted beside the system's by
    // every session made afterwards; an empty text trusts the system's only.
    // False when the text holds no certificate that could be read.
    static bool installAuthorities(const std::string& pem);

    void setIoFunctions(TlsIoFunction read, TlsIoFunction write, void* connection);
    TlsStatus setMinimumProtocol(TlsProtocol protocol);
    // The suites the library offers, by their TLS numbers.
    std::vector<uint16_t> supportedCipherSuites() const;
    // kTlsParameterError when none of the numbers is a suite the library has.
    TlsStatus setEnabledCipherSuites(const std::vector<uint16_t>& suites);
    // A host name, or an IPv4 or IPv6 literal (brackets allowed), that the
    // peer's certificate must name; also sent as the server name.
    TlsStatus setPeerDomainName(const std::string& name);

    // One step; kTlsWouldBlock while it waits for the socket.
    TlsStatus handshake();
    TlsStatus read(void* buffer, size_t size, size_t* processed);
    TlsStatus write(const void* bytes, size_t length, size_t* processed);
    // Decrypted bytes held in the session, readable without the socket.
    size_t bufferedReadSize() const;
    // Sends the closing alert when it can; the session is done afterwards.
    TlsStatus close();

    // The peer's certificate in DER once the handshake completed; empty before.
    std::vector<uint8_t> peerCertificate() const;

private:
    explicit TlsClientContext(ssl_st* session);
    TlsStatus failureOf(int result) const;

    ssl_st* m_session;
    TlsIoFunction m_read = nullptr;
    TlsIoFunction m_write = nullptr;
    void* m_connection = nullptr;

    friend struct TlsTransport;
};

} // namespace host
