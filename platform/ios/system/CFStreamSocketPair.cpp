#include "platform/ios/system/CFStreamSocketPair.h"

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
