/*
 * Runs a TLS client session over the threaded socket connection. Once the socket is connected,
 * finishConnect drives the handshake, and the session reaches the socket through the tlsRead and
 * tlsWrite callbacks. Only a handshake that succeeds publishes m_session and moves the state to
 * kSecured, which send and receiveInto require. m_tlsLock guards state, session and certificates;
 * closeSocket resets the state under it, and a handshake in progress takes that as its signal to
 * stop.
 */
#include "platform/ios/system/SecureSocketConnection.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "player/core/player/CorePlayer.h"
#include "player/core/util/PlatformTimer.h"

namespace vyr {

namespace {

// Null, export, single-DES, RC2, IDEA, anonymous-export and Fortezza
// suites and the SSL 2 suites, never offered.
constexpr uint16_t kNeverEnabled[] = {0x0000, 0x0001, 0x0002, 0x0003, 0x0006, 0x0007, 0x0008, 0x0009, 0x000B,
                                      0x000C, 0x000E, 0x000F, 0x0011, 0x0012, 0x0014, 0x0015, 0x0017, 0x0019,
                                      0x001A, 0x001C, 0x001D, 0xFF80, 0xFF81, 0xFF82, 0xFF83};

// RC4 and triple-DES suites, broken or too weak for a secured connection
// however the library is built.
constexpr uint16_t kWeakCiphers[] = {0x0004, 0x0005, 0x0018, 0x0020, 0x0024, 0x008A, 0x008E, 0x0092, 0xC002,
                                     0xC007, 0xC00C, 0xC011, 0xC016, 0xC033, 0x000A, 0x000D, 0x0010, 0x0013,
                                     0x0016, 0x001B, 0x001F, 0x0023, 0x008B, 0x008F, 0x0093, 0xC003, 0xC008,
                                     0xC00D, 0xC012, 0xC017, 0xC01A, 0xC01B, 0xC01C, 0xC034};

// A pass of 500 ms is thus cut into about fifty polls, with the abort flag looked at before each
// one.
constexpr int kPollSliceMs = 10;

template <size_t N>
bool listed(const uint16_t (&list)[N], uint16_t suite)
{
    return std::find(std::begin(list), std::end(list), suite) != std::end(list);
}

// Reads errno, so it has to be asked right after the failed call. An interrupted call counts as
// one to try again.
bool wouldBlock()
{
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

} // namespace

// Without a player the version is 0, which is not above kLastApiVersionWithoutTls, so the
// handshake answers kSslNotAvailable.
SecureSocketConnection::SecureSocketConnection(coreplayer::PlayerAsyncTaskList& list, coreplayer::CorePlayer* player)
    : ThreadedSocketConnection(list, player), m_apiVersion(player ? player->versions().apiVersion : 0)
{
}

SecureSocketConnection::~SecureSocketConnection()
{
    // The handshake reads this object's members: it ends before they go.
    closeSocket();
    // The close has to come first: it sets the kNoConnection state that a waiting handshake looks
    // for. Waiting for the thread before that could last for ever, as the handshake's wait has no
    // limit.
    waitForConnectThread();
}

// Version 50 answers false and 51 true; the handshake applies the same limit.
bool SecureSocketConnection::secureSocketSupported(const coreplayer::CorePlayer& player)
{
    return player.versions().apiVersion > kLastApiVersionWithoutTls;
}

void SecureSocketConnection::addChainBuildingCertificate(std::vector<uint8_t> der, bool trusted)
{
    // The handshake reads the trusted list under this lock on the I/O thread, so a certificate
    // counts only if it is added before that check.
    std::lock_guard<std::recursive_mutex> hold(m_tlsLock);
    (trusted ? m_chainCertificates : m_untrustedCertificates).push_back(std::move(der));
}

size_t SecureSocketConnection::untrustedCertificateCount() const
{
    std::lock_guard<std::recursive_mutex> hold(m_tlsLock);
    return m_untrustedCertificates.size();
}

int32_t SecureSocketConnection::tlsState() const
{
    std::lock_guard<std::recursive_mutex> hold(m_tlsLock);
    return m_tlsState;
}

std::vector<uint8_t> SecureSocketConnection::serverCertificate() const
{
    std::lock_guard<std::recursive_mutex> hold(m_tlsLock);
    // A close leaves m_serverCertificate filled, so the state decides whether it may be shown. The
    // caller gets a copy, made under the lock.
    return m_tlsState == kSecured ? m_serverCertificate : std::vector<uint8_t>();
}

bool SecureSocketConnection::finishConnect()
{
    {
        std::lock_guard<std::recursive_mutex> hold(m_tlsLock);
        // A close that came while the socket connected leaves nothing to secure.
        m_tlsState = socket().aborting() ? kNoConnection : kTcpConnected;
    }
    // Called with the lock released. The mutex is recursive: were it still held here, the
    // handshake's own unlock would not free it, and a close could not get in during the wait.
    const int32_t result = handshake();
    // Pairs with the acquire load in connectionResult, which reads the result without the lock.
    m_connectionResult.store(result, std::memory_order_release);
    return result == kSslOk;
}

// Keeps the library's order and drops what either list names: 0x002F, 0x0005, 0x003C becomes
// 0x002F, 0x003C.
std::vector<uint16_t> SecureSocketConnection::allowedSuites(const std::vector<uint16_t>& supported)
{
    std::vector<uint16_t> allowed;
    for (const uint16_t suite : supported) {
        if (!listed(kNeverEnabled, suite) && !listed(kWeakCiphers, suite))
            allowed.push_back(suite);
    }
    return allowed;
}

bool SecureSocketConnection::configure(host::TlsClientContext& context) const
{
    // TLS 1.2 is the floor. The administrator's "enableSSLv3" is read with
    // the settings files but lowers it no more: the older protocols are broken.
    return context.setMinimumProtocol(host::TlsProtocol::kTls12) == host::kTlsOk
           && context.setEnabledCipherSuites(allowedSuites(context.supportedCipherSuites())) == host::kTlsOk
           && context.setPeerDomainName(requestedHost()) == host::kTlsOk;
}

// The session stays local until the handshake has succeeded, so neither send nor receiveInto can
// meet a half-made one, and a close during the wait does not destroy it under this thread.
int32_t SecureSocketConnection::handshake()
{
    std::unique_lock<std::recursive_mutex> hold(m_tlsLock);
    if (m_tlsState == kNoConnection)
        return kSslNoConnection;
    if (m_tlsState == kSecured)
        return kSslOk;
    if (m_apiVersion <= kLastApiVersionWithoutTls)
        return kSslNotAvailable;
    m_tlsState = kHandshaking;
    std::unique_ptr<host::TlsClientContext> session = host::TlsClientContext::create();
    if (!session)
        return kSslApiFailure;
    session->setIoFunctions(&SecureSocketConnection::tlsRead, &SecureSocketConnection::tlsWrite, this);
    // On a blocking socket tlsRead could sit in the read with the lock held, and a close would
    // have to wait for it.
    if (!ownSocket().setNonBlocking())
        return kSslNoConnection;
    if (!configure(*session))
        return kSslNotAvailable;
    host::TlsStatus status;
    while ((status = session->handshake()) == host::kTlsWouldBlock) {
        // A close can take the lock only in this gap. The wait's own answer is not used: the
        // state, read again under the lock, tells whether to go on.
        hold.unlock();
        waitForSocket(false, 0);
        hold.lock();
        if (m_tlsState != kHandshaking)
            return kSslNoConnection;
    }
    // This transport builds no chain from the script's certificates, so
    // whatever the handshake answered, the connection is not trusted.
    if (!m_chainCertificates.empty())
        return kSslCertApiError;
    const int32_t result = resultOf(status);
    if (result != kSslOk)
        return result;
    m_serverCertificate = session->peerCertificate();
    m_session = std::move(session);
    // Set last, under the same lock as the session and certificate, so whoever sees kSecured finds
    // both in place.
    m_tlsState = kSecured;
    return kSslOk;
}

int32_t SecureSocketConnection::resultOf(host::TlsStatus status)
{
    switch (status) {
    case host::kTlsOk:
        return kSslOk;
    case host::kTlsCertificateExpired:
    case host::kTlsPeerCertificateExpired:
        return kSslCertExpired;
    case host::kTlsHostNameMismatch:
        return kSslCertPrincipalMismatch;
    case host::kTlsPeerUnknownAuthority:
    case host::kTlsNoRoot:
    case host::kTlsUnknownRoot:
        return kSslCertUntrustedSigners;
    case host::kTlsPeerCertificateRevoked:
        return kSslCertRevoked;
    case host::kTlsPeerUnsupportedCertificate:
    case host::kTlsPeerBadCertificate:
    case host::kTlsBadCertificate:
        return kSslCertInvalid;
    case host::kTlsChainInvalid:
        return kSslCertInvalidChain;
    case host::kTlsCertificateNotYetValid:
        return kSslCertNotYetValid;
    // Statuses without a case of their own end here, kTlsClosedAbort among them.
    default:
        return kSslHandshakeFailed;
    }
}

// The session's read callback: length brings the bytes wanted and takes back the bytes moved. A
// short read must not answer kTlsOk: with 5 wanted and 3 read, length becomes 3 and the answer is
// kTlsWouldBlock, so the session asks for the rest later.
host::TlsStatus SecureSocketConnection::tlsRead(void* connection, void* data, size_t* length)
{
    const size_t wanted = *length;
    *length = 0;
    if (wanted == 0)
        return host::kTlsOk;
    auto* self = static_cast<SecureSocketConnection*>(connection);
    // The socket call counts in int32_t; a larger request is clamped and then reported as a short
    // read.
    const int32_t got = self->ownSocket().read(data, int32_t(std::min<size_t>(wanted, INT32_MAX)));
    if (got > 0) {
        *length = size_t(got);
        return size_t(got) == wanted ? host::kTlsOk : host::kTlsWouldBlock;
    }
    // Zero bytes for a non-empty request means the peer ended its side in order. This is tested
    // before errno, which says nothing in that case.
    if (got == 0)
        return host::kTlsClosedGraceful;
    return wouldBlock() ? host::kTlsWouldBlock : host::kTlsClosedAbort;
}

// The counterpart of tlsRead, with the same meaning of length and of a part moved. A write of 0
// bytes is taken as an aborted connection, without consulting errno.
host::TlsStatus SecureSocketConnection::tlsWrite(void* connection, void* data, size_t* length)
{
    const size_t wanted = *length;
    *length = 0;
    if (wanted == 0)
        return host::kTlsOk;
    auto* self = static_cast<SecureSocketConnection*>(connection);
    const int32_t sent = self->ownSocket().write(data, int32_t(std::min<size_t>(wanted, INT32_MAX)));
    if (sent > 0) {
        *length = size_t(sent);
        return size_t(sent) == wanted ? host::kTlsOk : host::kTlsWouldBlock;
    }
    return sent < 0 && wouldBlock() ? host::kTlsWouldBlock : host::kTlsClosedAbort;
}

bool SecureSocketConnection::waitForSocket(bool writable, int32_t passes) const
{
    pollfd wanted{socket().fd(), short(writable ? POLLOUT : POLLIN), 0};
    for (int32_t pass = 0; passes == 0 || pass < passes; ++pass) {
        // A pass is measured on the player's clock, polled in short slices
        // so that a close is seen soon.
        const uint64_t passEnd = coreplayer::platformMonotonicMs() + kWaitPassMs;
        while (coreplayer::platformMonotonicMs() < passEnd) {
            if (socket().aborting())
                return false;
            const int ready = poll(&wanted, 1, kPollSliceMs);
            // An interrupted poll is no error: the slice is simply polled again within the same
            // pass.
            if (ready < 0 && errno != EINTR)
                return false;
            if (ready > 0) {
                sockaddr_storage peer{};
                socklen_t size = sizeof peer;
                // Poll also reports errors and hang-ups as ready, so the descriptor must be valid
                // and still have a peer before the socket counts as usable.
                return (wanted.revents & POLLNVAL) == 0
                       && getpeername(wanted.fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0;
            }
        }
    }
    return false;
}

int32_t SecureSocketConnection::readableState() const
{
    {
        std::lock_guard<std::recursive_mutex> hold(m_tlsLock);
        // Bytes the session has already taken from the socket no longer show there. Without this
        // check, data held in the session could lie unread until the peer sent more.
        if (m_tlsState == kSecured && m_session->bufferedReadSize() > 0)
            return 1;
    }
    return ThreadedSocketConnection::readableState();
}

int32_t SecureSocketConnection::receiveInto(uint8_t* buffer, int32_t size)
{
    std::lock_guard<std::recursive_mutex> hold(m_tlsLock);
    if (m_tlsState != kSecured)
        return -1;
    // Reads records until the buffer is full or the socket has no more; a
    // record that arrived only in part waits for the next pump rather than
    // holding the player thread.
    int32_t total = 0;
    while (total < size) {
        size_t got = 0;
        const host::TlsStatus status = m_session->read(buffer + total, size_t(size - total), &got);
        total += int32_t(got);
        if (status == host::kTlsWouldBlock)
            break;
        // Bytes read before the failure are handed over first; -1 is answered only when this call
        // got none.
        if (status != host::kTlsOk)
            return total > 0 ? total : -1;
    }
    return total > 0 ? total : kNothingYet;
}

// Returns how much the session took, which may be less than count: if 600 of 1000 bytes go and the
// wait then fails, the answer is 600. Each blocked write starts a fresh set of passes, so the time
// limit applies to one stall, not to the whole call.
int32_t SecureSocketConnection::send(const uint8_t* data, int32_t count)
{
    std::lock_guard<std::recursive_mutex> hold(m_tlsLock);
    if (m_tlsState != kSecured)
        return -1;
    int32_t written = 0;
    while (written < count) {
        size_t moved = 0;
        const host::TlsStatus status = m_session->write(data + written, size_t(count - written), &moved);
        written += int32_t(moved);
        if (status == host::kTlsOk)
            continue;
        if (status != host::kTlsWouldBlock || !waitForSocket(true, kWritePasses))
            break;
    }
    return written > 0 ? written : -1;
}

void SecureSocketConnection::closeSocket()
{
    {
        std::lock_guard<std::recursive_mutex> hold(m_tlsLock);
        // The session closes while the socket is still open, because anything it sends in closing
        // goes through tlsWrite. A second close finds kNoConnection and no session, and goes
        // straight on to the base class.
        if (m_tlsState == kSecured)
            m_session->close();
        m_session.reset();
        m_tlsState = kNoConnection;
    }
    ThreadedSocketConnection::closeSocket();
}

} // namespace vyr
