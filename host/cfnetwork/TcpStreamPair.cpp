/*
 * Runs one TCP connection, with TLS if asked for, in small non-blocking steps. open() resolves the
 * host and starts a connect; from then on each status() call pushes the opening one step further
 * under m_lock, so it goes on only while somebody asks. read() and write() drive it the same way,
 * then loop over one attempt under the lock and one wait without it, which lets the other
 * direction and interrupt() in between. interrupt() ends the connection but leaves the session and
 * descriptor for close() to free.
 */
#include "host/cfnetwork/TcpStreamPair.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cerrno>

namespace host {

namespace {

constexpr int kOpeningPollMs = 10;
// The longest a blocked read or write goes without seeing an interrupt.
constexpr int kWaitSliceMs = 20;

// OpenSSL's own socket calls write with write(2), which raises SIGPIPE on
// a closed connection: this one sends with MSG_NOSIGNAL.
int sendWithoutSignal(BIO* bio, const char* data, int length)
{
    // startTls() stored the descriptor itself in the data pointer; the BIO does not own the
    // socket.
    const int fd = int(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
    const ssize_t sent = send(fd, data, size_t(length), MSG_NOSIGNAL);
    BIO_clear_retry_flags(bio);
    // Without the retry flag SSL_get_error would report a failure where the socket is merely full,
    // and the connection would be given up.
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        BIO_set_retry_write(bio);
    return int(sent);
}

int receiveFromSocket(BIO* bio, char* buffer, int size)
{
    const int fd = int(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
    const ssize_t received = recv(fd, buffer, size_t(size), 0);
    BIO_clear_retry_flags(bio);
    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        BIO_set_retry_read(bio);
    return int(received);
}

long socketControl(BIO*, int command, long, void*)
{
    // OpenSSL flushes its BIO during the handshake and takes 0 for a failure. Nothing is buffered
    // here, so a flush has always succeeded.
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

int markInitialised(BIO* bio)
{
    // OpenSSL refuses to read or write through a BIO that is not marked initialised.
    BIO_set_init(bio, 1);
    return 1;
}

const BIO_METHOD* socketMethod()
{
    static BIO_METHOD* method = [] {
        BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "socket without SIGPIPE");
        if (made) {
            BIO_meth_set_write(made, sendWithoutSignal);
            BIO_meth_set_read(made, receiveFromSocket);
            BIO_meth_set_ctrl(made, socketControl);
            BIO_meth_set_create(made, markInitialised);
        }
        return made;
    }();
    return method;
}

bool isNumericAddress(const std::string& host)
{
    // Large enough for either family; only the success of the parsing matters.
    in6_addr scratch{};
    return inet_pton(AF_INET, host.c_str(), &scratch) == 1 || inet_pton(AF_INET6, host.c_str(), &scratch) == 1;
}

bool waitFor(int fd, short events, int timeoutMs)
{
    pollfd wanted{fd, events, 0};
    int ready;
    do {
        ready = poll(&wanted, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    // poll also reports errors and hang-ups unasked, so true means that the next socket call will
    // not block, not that it will succeed. A timeout of 0 just looks.
    return ready > 0;
}

} // namespace

TcpStreamPair::TcpStreamPair(std::string host, int32_t port, ssl_ctx_st* tls)
    : m_host(std::move(host)), m_port(port), m_tls(tls)
{
}

TcpStreamPair::~TcpStreamPair()
{
    close();
}

void TcpStreamPair::fail(int32_t error)
{
    // error() uses 0 for "no error", so a failure without a code becomes -1.
    m_error = error != 0 ? error : -1;
    m_status = StreamStatus::Error;
}

bool TcpStreamPair::open()
{
    if (m_status != StreamStatus::NotOpen)
        return false;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    const int resolved = getaddrinfo(m_host.c_str(), std::to_string(m_port).c_str(), &hints, &m_addresses);
    if (resolved != 0) {
        // Nothing was allocated, and close() frees whatever this points to.
        m_addresses = nullptr;
        fail(resolved);
        return false;
    }
    m_nextAddress = m_addresses;
    if (!connectNextAddress())
        return false;
    m_status = StreamStatus::Opening;
    return true;
}

bool TcpStreamPair::connectNextAddress()
{
    int error = 0;
    while (m_nextAddress) {
        const addrinfo* entry = m_nextAddress;
        // Moved on before the attempt, so a later call goes on with the following address.
        m_nextAddress = entry->ai_next;
        const int fd = socket(entry->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
        if (fd == -1) {
            error = errno;
            continue;
        }
        // A connect under way counts as started; connectFinished() learns how it ended.
        if (connect(fd, entry->ai_addr, entry->ai_addrlen) == 0 || errno == EINPROGRESS) {
            m_fd = fd;
            return true;
        }
        error = errno;
        ::close(fd);
    }
    // Reached when the list is used up; the error is that of the last address tried in this call.
    fail(error);
    return false;
}

bool TcpStreamPair::setNegotiatedTls()
{
    if (m_connected || !m_tls || (m_status != StreamStatus::NotOpen && m_status != StreamStatus::Opening))
        return false;
    m_secure = true;
    return true;
}

StreamStatus TcpStreamPair::status()
{
    if (m_status == StreamStatus::Opening) {
        std::lock_guard<std::mutex> hold(m_lock);
        // Asked again under the lock, since another thread may have finished the opening or closed
        // the pair meanwhile.
        if (m_status == StreamStatus::Opening)
            advanceOpening();
    }
    return m_status;
}

void TcpStreamPair::advanceOpening()
{
    // Each stage is skipped once it is done, so repeated calls resume where the last one stopped.
    if (!m_connected && !connectFinished())
        return;
    if (!m_secure) {
        m_status = StreamStatus::Open;
        return;
    }
    if (!m_session && !startTls())
        return;
    stepHandshake();
}

bool TcpStreamPair::connectFinished()
{
    if (!waitFor(m_fd, POLLOUT, 0))
        return false;
    // The socket turns writable when the connect ends either way; SO_ERROR tells success from
    // refusal.
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        error = errno;
    if (error == 0) {
        m_connected = true;
        return true;
    }
    ::close(m_fd);
    m_fd = -1;
    if (!m_nextAddress)
        fail(error);
    else
        connectNextAddress();
    return false;
}

bool TcpStreamPair::startTls()
{
    m_session = SSL_new(m_tls);
    m_reachedTls = m_session != nullptr;
    BIO* transport = m_session ? BIO_new(socketMethod()) : nullptr;
    if (!transport) {
        fail(-1);
        return false;
    }
    BIO_set_data(transport, reinterpret_cast<void*>(intptr_t(m_fd)));
    // The session now owns the transport, for both directions, and SSL_free releases it.
    SSL_set_bio(m_session, transport, transport);
    // Must precede the handshake, which checks the certificate against this name. An address is
    // matched against the certificate's IP entries and is not sent as server name, which may only
    // carry DNS names.
    const bool named = isNumericAddress(m_host)
                           ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(m_session), m_host.c_str()) == 1
                           : SSL_set_tlsext_host_name(m_session, m_host.c_str()) == 1
                                 && SSL_set1_host(m_session, m_host.c_str()) == 1;
    if (!named) {
        fail(-1);
        return false;
    }
    SSL_set_connect_state(m_session);
    return true;
}

void TcpStreamPair::stepHandshake()
{
    const int result = SSL_do_handshake(m_session);
    if (result == 1) {
        m_status = StreamStatus::Open;
        return;
    }
    // Wanting to read or write means the handshake is unfinished: the status stays Opening and the
    // next status() call continues it.
    const int reason = SSL_get_error(m_session, result);
    if (reason == SSL_ERROR_WANT_READ || reason == SSL_ERROR_WANT_WRITE)
        return;
    // The verifier's verdict goes first, so that a refused chain can be told from other TLS
    // failures. The mask keeps a library code from turning negative.
    const long verified = SSL_get_verify_result(m_session);
    fail(verified != X509_V_OK ? int32_t(verified) : int32_t(ERR_get_error() & 0x7FFFFFFF));
    ERR_clear_error();
}

bool TcpStreamPair::hasBytesAvailable()
{
    if (status() != StreamStatus::Open)
        return false;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Bytes already decrypted lie in the session, where poll on the socket cannot see them.
        if (m_session && SSL_pending(m_session) > 0)
            return true;
    }
    return waitFor(m_fd, POLLIN, 0);
}

bool TcpStreamPair::canAcceptBytes()
{
    return status() == StreamStatus::Open && waitFor(m_fd, POLLOUT, 0);
}

short TcpStreamPair::tlsWaitEvents(int result)
{
    // Must follow the TLS call on the same thread and under the same lock, as it depends on the
    // session's state and the thread's error queue.
    const int reason = SSL_get_error(m_session, result);
    if (reason == SSL_ERROR_WANT_READ)
        return POLLIN;
    // A read may have to wait for writing and a write for reading, because TLS exchanges messages
    // of its own.
    if (reason == SSL_ERROR_WANT_WRITE)
        return POLLOUT;
    // The peer closed the TLS session in an orderly way, which is an end and not an error.
    if (reason == SSL_ERROR_ZERO_RETURN) {
        m_status = StreamStatus::AtEnd;
        return 0;
    }
    fail(int32_t(ERR_get_error() & 0x7FFFFFFF));
    ERR_clear_error();
    return 0;
}

bool TcpStreamPair::waitUntilReady(short events)
{
    while (!m_interrupted) {
        if (waitFor(m_fd, events, kWaitSliceMs))
            return true;
    }
    return false;
}

void TcpStreamPair::waitWhileOpening()
{
    // The short timeout bounds the wait when the handshake needs the other direction, and keeps
    // the status being asked.
    while (status() == StreamStatus::Opening && !m_interrupted)
        waitFor(m_fd, m_connected ? POLLIN : POLLOUT, kOpeningPollMs);
}

int64_t TcpStreamPair::read(uint8_t* buffer, int64_t size)
{
    waitWhileOpening();
    // SSL_read takes an int, so a larger request is cut and the caller gets fewer bytes than it
    // asked for.
    const int wanted = int(size > INT32_MAX ? INT32_MAX : size);
    for (;;) {
        short events = POLLIN;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            // Looked at again in each round, since another thread may have ended the connection
            // during the wait.
            if (m_status != StreamStatus::Open)
                return m_status == StreamStatus::AtEnd ? 0 : -1;
            if (m_session) {
                const int result = SSL_read(m_session, buffer, wanted);
                if (result > 0)
                    return result;
                events = tlsWaitEvents(result);
                if (events == 0)
                    return m_status == StreamStatus::AtEnd ? 0 : -1;
            } else {
                const ssize_t received = recv(m_fd, buffer, size_t(wanted), 0);
                if (received > 0)
                    return received;
                if (received == 0) {
                    m_status = StreamStatus::AtEnd;
                    return 0;
                }
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    fail(errno);
                    return -1;
                }
            }
        }
        if (!waitUntilReady(events))
            return -1;
    }
}

int64_t TcpStreamPair::write(const uint8_t* bytes, int64_t length)
{
    waitWhileOpening();
    const int wanted = int(length > INT32_MAX ? INT32_MAX : length);
    for (;;) {
        short events = POLLOUT;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (m_status != StreamStatus::Open)
                return -1;
            if (m_session) {
                // A retry passes the same bytes and length, as OpenSSL demands after an unfinished
                // write.
                const int result = SSL_write(m_session, bytes, wanted);
                if (result > 0)
                    return result;
                events = tlsWaitEvents(result);
                if (events == 0)
                    return -1;
            } else {
                const ssize_t sent = send(m_fd, bytes, size_t(wanted), MSG_NOSIGNAL);
                if (sent >= 0)
                    return sent;
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    fail(errno);
                    return -1;
                }
            }
        }
        if (!waitUntilReady(events))
            return -1;
    }
}

void TcpStreamPair::interrupt()
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Ends the loops in waitUntilReady() and waitWhileOpening(); it is not reset, so the pair
    // cannot be used again.
    m_interrupted = true;
    if (m_session && m_status == StreamStatus::Open)
        SSL_shutdown(m_session);
    // Wakes a wait on the socket in another thread; the descriptor itself
    // stays until close(), so no other file can take its number meanwhile.
    if (m_fd != -1)
        shutdown(m_fd, SHUT_RDWR);
    m_status = StreamStatus::Closed;
}

void TcpStreamPair::close()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_session) {
        // Telling the peer is a courtesy: the connection ends either way.
        if (m_status == StreamStatus::Open)
            SSL_shutdown(m_session);
        // Freed before the descriptor is closed, since the shutdown message above still goes
        // through that socket.
        SSL_free(m_session);
        m_session = nullptr;
    }
    if (m_fd != -1)
        ::close(m_fd);
    m_fd = -1;
    if (m_addresses)
        freeaddrinfo(m_addresses);
    // With each resource reset, a second close(), such as the destructor's, finds nothing to free.
    m_addresses = m_nextAddress = nullptr;
    m_status = StreamStatus::Closed;
}

} // namespace host
