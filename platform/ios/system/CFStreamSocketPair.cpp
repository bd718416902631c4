#include "platform/ios/system/CFStreamSocketPair.h"

#include <openssl/x509_vfy.h>

#include "host/cfnetwork/SocketStreams.h"
#include "host/runloop/Sleeper.h"

namespace vyr {

std::shared_ptr<host::SocketStreamPair> CFStreamSocketPair::streams()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_streams;
}

void CFStreamSocketPair::adopt(std::shared_ptr<host::SocketStreamPair> streams)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_streams = std::move(streams);
    m_closed = false;
}

bool CFStreamSocketPair::open(const char* host, int32_t port)
{
    close();
    std::shared_ptr<host::SocketStreamPair> made = host::SocketStreams::current().createPair(host, port);
    if (!made->open()) {
        made->close();
        return false;
    }
    adopt(std::move(made));
    return true;
}

int32_t CFStreamSocketPair::openSecure(const char* host, int32_t port)
{
    close();
    std::shared_ptr<host::SocketStreamPair> made = host::SocketStreams::current().createPair(host, port);
    if (!made->open())
        return 0;
    // A pair that cannot be made secure must not carry the bytes in the clear.
    if (!made->setNegotiatedTls()) {
        made->close();
        return 0;
    }
    adopt(std::move(made));
    return kSecureConnection;
}

int32_t CFStreamSocketPair::openSecureChecked(const char* host, int32_t port, const std::function<bool()>& stopped)
{
    // A pair opened before is closed whatever follows, as the code promises.
    close();
    if (!host::SocketStreams::current().ready())
        return 9;
    std::shared_ptr<host::SocketStreamPair> made = host::SocketStreams::current().createPair(host, port);
    if (!made->open()) {
        made->close();
        return 0;
    }
    if (!made->setNegotiatedTls()) {
        made->close();
        return 1;
    }
    while (made->status() == host::StreamStatus::Opening) {
        if (stopped && stopped()) {
            made->close();
            return 0;
        }
        host::Sleeper::current().sleepMs(kPollMs);
    }
    if (made->status() == host::StreamStatus::Open) {
        adopt(std::move(made));
        return kSecureConnection;
    }
    const int32_t error = made->error();
    const bool reachedTls = made->reachedTls();
    made->close();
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
    const std::shared_ptr<host::SocketStreamPair> pair = streams();
    if (!pair)
        return -1;
    while (pair->status() == host::StreamStatus::Opening) {
        if (m_closed)
            return -1;
        host::Sleeper::current().sleepMs(kPollMs);
    }
    // A peer's orderly end reads as the close it is, not as "nothing yet".
    if (m_closed || pair->status() != host::StreamStatus::Open)
        return -1;
    if (pair->hasBytesAvailable())
        return int32_t(pair->read(buffer, size));
    host::Sleeper::current().sleepMs(kPollMs);
    return 0;
}

int32_t CFStreamSocketPair::write(const uint8_t* bytes, int32_t length)
{
    const std::shared_ptr<host::SocketStreamPair> pair = streams();
    if (!pair || m_closed)
        return -1;
    if (!pair->canAcceptBytes())
        return pair->status() == host::StreamStatus::Open ? 0 : -1;
    return int32_t(pair->write(bytes, length));
}

int32_t CFStreamSocketPair::close()
{
    std::shared_ptr<host::SocketStreamPair> taken;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_closed = true;
        taken = std::move(m_streams);
    }
    // A read or write still under way returns at once; the last reference
    // to go, here or there, closes the streams.
    if (taken)
        taken->interrupt();
    return 1;
}

} // namespace vyr
