#include "platform/ios/system/CFStreamSocketPair.h"

#include <openssl/x509_vfy.h>

#include "host/cfnetwork/SocketStreams.h"
#include "host/runloop/Sleeper.h"

namespace vyr {

using Hold = std::lock_guard<std::recursive_mutex>;

bool CFStreamSocketPair::open(const char* host, int32_t port)
{
    Hold hold(m_lock);
    close();
    m_streams = host::SocketStreams::current().createPair(host, port);
    if (m_streams->open())
        return true;
    close();
    return false;
}

int32_t CFStreamSocketPair::openSecure(const char* host, int32_t port)
{
    Hold hold(m_lock);
    if (!open(host, port))
        return 0;
    // A pair that cannot be made secure must not carry the bytes in the clear.
    if (!m_streams->setNegotiatedTls()) {
        close();
        return 0;
    }
    return kSecureConnection;
}

int32_t CFStreamSocketPair::openSecureChecked(const char* host, int32_t port)
{
    Hold hold(m_lock);
    if (!host::SocketStreams::current().ready())
        return 9;
    close();
    m_streams = host::SocketStreams::current().createPair(host, port);
    if (!m_streams->open()) {
        close();
        return 0;
    }
    if (!m_streams->setNegotiatedTls()) {
        close();
        return 1;
    }
    while (m_streams->status() == host::StreamStatus::Opening)
        host::Sleeper::current().sleepMs(kPollMs);
    if (m_streams->status() == host::StreamStatus::Open)
        return kSecureConnection;
    const int32_t error = m_streams->error();
    const bool reachedTls = m_streams->reachedTls();
    close();
    return reachedTls ? tlsResultCode(error) : 0;
}

int32_t CFStreamSocketPair::tlsResultCode(int32_t streamError)
{
    switch (streamError) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return 2;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
    case X509_V_ERR_EMAIL_MISMATCH:
        return 4;
    case X509_V_ERR_CERT_REVOKED:
        return 5;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return 6;
    default:
        break;
    }
    // The verifier's own codes are small; any other failure (the peer
    // speaks no TLS, the connection broke) is the handshake's.
    if (streamError > 0 && streamError < 100)
        return 3;
    return 7;
}

int32_t CFStreamSocketPair::read(uint8_t* buffer, int32_t size)
{
    Hold hold(m_lock);
    if (!m_streams)
        return -1;
    while (m_streams->status() == host::StreamStatus::Opening)
        host::Sleeper::current().sleepMs(kPollMs);
    // A peer's orderly end reads as the close it is, not as "nothing yet".
    if (m_streams->status() != host::StreamStatus::Open)
        return -1;
    if (m_streams->hasBytesAvailable())
        return int32_t(m_streams->read(buffer, size));
    host::Sleeper::current().sleepMs(kPollMs);
    return 0;
}

int32_t CFStreamSocketPair::write(const uint8_t* bytes, int32_t length)
{
    Hold hold(m_lock);
    if (!m_streams)
        return -1;
    if (!m_streams->canAcceptBytes())
        return m_streams->status() == host::StreamStatus::Open ? 0 : -1;
    return int32_t(m_streams->write(bytes, length));
}

int32_t CFStreamSocketPair::close()
{
    Hold hold(m_lock);
    if (m_streams) {
        m_streams->close();
        m_streams.reset();
    }
    return 1;
}

} // namespace vyr
