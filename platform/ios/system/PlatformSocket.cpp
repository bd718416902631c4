/*
 * Connects a TCP socket in short steps that another thread can interrupt, then reads, writes and
 * answers questions about it. A connect publishes its descriptor through beginConnect, works on it
 * in connectDescriptor and settles it in endConnect. The close lock guards the first and last step
 * and close itself, so exactly one side closes a descriptor in use by a connect. The slow middle
 * step runs without the lock and watches the two stop marks instead. Addresses and ports are asked
 * of the system at each call, not taken from the recorded peer and local addresses.
 */
#include "platform/ios/system/PlatformSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ios/system/SocketCalls.h"

namespace vyr {

namespace {

// Reads the flags first so that only O_NONBLOCK changes and the descriptor's other flags stay.
bool setDescriptorBlocking(int fd, bool blocking)
{
    const int flags = fcntl(fd, F_GETFL);
    if (flags == -1)
        return false;
    return fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

// Needs a family of IPv4 or IPv6 and a buffer large enough for the text, else false. The family
// may be null and is written only on success.
bool addressText(const sockaddr_storage& address, char* text, int32_t size, int32_t* family)
{
    const void* raw = nullptr;
    if (address.ss_family == AF_INET)
        raw = &reinterpret_cast<const sockaddr_in&>(address).sin_addr;
    else if (address.ss_family == AF_INET6)
        raw = &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr;
    else
        return false;
    if (!inet_ntop(address.ss_family, raw, text, socklen_t(size)))
        return false;
    if (family)
        *family = address.ss_family;
    return true;
}

// The port in host byte order: stored bytes 0x1F 0x90 give 8080. Another family gives 0.
int32_t portOf(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return 0;
}

using NameQuery = int (*)(int, sockaddr*, socklen_t*);

bool queryName(NameQuery query, int fd, sockaddr_storage& address)
{
    socklen_t length = sizeof address;
    return fd != -1 && query(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
}

} // namespace

PlatformSocket::~PlatformSocket()
{
    close();
}

// The shutdown ends the connection for both directions first, which also wakes a thread blocked in
// recv on it. It fails on a socket that never connected, so only the result of close counts.
bool PlatformSocket::closeDescriptor(int fd)
{
    shutdown(fd, SHUT_RDWR);
    return ::close(fd) == 0;
}

// Closing a closed socket succeeds. While a connect runs, this only marks the request and answers
// true; the descriptor stays in m_fd until endConnect gives it up.
bool PlatformSocket::close()
{
    std::lock_guard<std::mutex> hold(m_closeLock);
    const int fd = m_fd.load();
    if (fd == -1)
        return true;
    if (m_connecting) {
        // The connecting thread still uses the number: it closes it itself.
        m_closeRequested.store(true);
        shutdown(fd, SHUT_RDWR);
        return true;
    }
    // Cleared before the number is released: the system may hand the same number to another open
    // at once, and m_fd must not name that one.
    m_fd.store(-1);
    return closeDescriptor(fd);
}

bool PlatformSocket::beginConnect(int fd)
{
    std::lock_guard<std::mutex> hold(m_closeLock);
    // The number was never published in m_fd, so no other thread can close it and it is closed
    // right here.
    if (m_aborting.load()) {
        ::close(fd);
        return false;
    }
    m_connecting = true;
    m_fd.store(fd);
    return true;
}

// Under the lock a close comes either before this, and its mark is seen here, or after it, and
// finds m_connecting false and closes the descriptor itself.
bool PlatformSocket::endConnect(int fd, bool connected)
{
    std::lock_guard<std::mutex> hold(m_closeLock);
    m_connecting = false;
    if (connected && !m_closeRequested.load())
        return true;
    m_fd.store(-1);
    closeDescriptor(fd);
    return false;
}

// Connects without blocking and waits in slices of kConnectSliceMs. It sets no limit of its own on
// the total: the loop ends when the system settles the connect, poll fails or a stop mark is set.
// On false the descriptor may still be non-blocking; endConnect closes it.
bool PlatformSocket::connectDescriptor(int fd, const sockaddr* address, socklen_t length)
{
    if (!setDescriptorBlocking(fd, false))
        return false;
    if (::connect(fd, address, length) != 0) {
        if (errno != EINPROGRESS)
            return false;
        pollfd wanted{fd, POLLOUT, 0};
        for (;;) {
            // Checked before every slice, so a stop is noticed at most about 50 ms after it is
            // set, even if nothing wakes the poll.
            if (connectStopped())
                return false;
            const int ready = poll(&wanted, 1, kConnectSliceMs);
            if (ready > 0)
                break;
            // A slice that ran out (0) and a signal's interruption both go round again.
            if (ready < 0 && errno != EINTR)
                return false;
        }
        // A refused connect makes the descriptor writable too; only the pending error tells it
        // from a made one.
        int error = 0;
        socklen_t size = sizeof error;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            return false;
    }
    return setDescriptorBlocking(fd, true);
}

void PlatformSocket::recordLocal(int fd)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        m_local.setRaw(&address, int32_t(length));
}

bool PlatformSocket::connectToHost(const char* host, int32_t port, int32_t flags)
{
    close();
    // A request left from stopping an earlier connect would end this one at its first check.
    m_closeRequested.store(false);
    addrinfo* list = nullptr;
    if (resolveHost(host, port, 0, &list, true) != 0 || !list) {
        freeAddressList(list);
        return false;
    }
    bool connected = false;
    for (addrinfo* entry = list; entry && !connected; entry = entry->ai_next) {
        const int fd = createSocket(entry->ai_family, SOCK_STREAM, IPPROTO_TCP);
        // The system may lack one family, such as IPv6; the next address may still work.
        if (fd == -1)
            continue;
        // The aborting mark would refuse the following addresses as well. beginConnect has closed
        // the descriptor already.
        if (!beginConnect(fd))
            break;
        connected = endConnect(fd, connectDescriptor(fd, entry->ai_addr, entry->ai_addrlen));
        if (connected) {
            if (!(flags & 1)) {
                const int32_t on = 1;
                setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            }
            recordLocal(fd);
            m_peer.setRaw(entry->ai_addr, int32_t(entry->ai_addrlen));
            m_blocking = true;
        } else if (connectStopped()) {
            // A stop ends the whole list; a plain failure goes on to the next address.
            break;
        }
    }
    freeAddressList(list);
    return connected;
}

bool PlatformSocket::connectToAddress(const PlatformSocketAddress& address)
{
    close();
    m_closeRequested.store(false);
    const int fd = createSocket(address.family(), SOCK_STREAM, IPPROTO_TCP);
    // With no descriptor there is nothing to undo, and a refused one was closed by beginConnect.
    if (fd == -1 || !beginConnect(fd))
        return false;
    if (!endConnect(fd, connectDescriptor(fd, address.address(), socklen_t(address.length()))))
        return false;
    recordLocal(fd);
    m_blocking = true;
    return true;
}

// The socket owns the descriptor from here on and closes it. It is taken to be blocking, which
// read relies on.
void PlatformSocket::adoptDescriptor(int fd)
{
    close();
    m_fd.store(fd);
    m_blocking = true;
    recordLocal(fd);
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        m_peer.setRaw(&address, int32_t(length));
}

// After setNonBlocking, -1 covers both an error and no data yet, so errno tells them apart, while
// 0 means the peer closed.
int32_t PlatformSocket::read(void* buffer, int32_t size)
{
    const ssize_t received = recv(m_fd.load(), buffer, size_t(size), 0);
    if (received == 0)
        return m_blocking ? -1 : 0;
    return int32_t(received);
}

// May send fewer bytes than asked; the caller sends the rest. The flag asks for an error instead
// of SIGPIPE when the peer has gone.
int32_t PlatformSocket::write(const void* bytes, int32_t length)
{
    return int32_t(send(m_fd.load(), bytes, size_t(length), MSG_NOSIGNAL));
}

bool PlatformSocket::setNonBlocking()
{
    int on = 1;
    if (ioctl(m_fd.load(), FIONBIO, &on) != 0)
        return false;
    // Changed only after the system agreed, since read chooses its answer for a closed peer by it.
    m_blocking = false;
    return true;
}

// Asking clears the error in the system, so a second call gives 0 unless a new one came up.
int32_t PlatformSocket::socketError() const
{
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(m_fd.load(), SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        return -1;
    return error;
}

// Asks with a timeout of 0 and never blocks. A hang-up or an error counts as readable too, so 1
// does not promise data; the next read tells.
int32_t PlatformSocket::waitReadable() const
{
    const int fd = m_fd.load();
    if (fd == -1)
        return 0;
    pollfd wanted{fd, POLLIN, 0};
    const int ready = poll(&wanted, 1, 0);
    if (ready < 0)
        return -1;
    return ready > 0 ? 1 : 0;
}

bool PlatformSocket::localAddress(char* text, int32_t size, int32_t* family) const
{
    sockaddr_storage address{};
    return queryName(getsockname, m_fd.load(), address) && addressText(address, text, size, family);
}

bool PlatformSocket::remoteAddress(char* text, int32_t size, int32_t* family) const
{
    sockaddr_storage address{};
    return queryName(getpeername, m_fd.load(), address) && addressText(address, text, size, family);
}

int32_t PlatformSocket::localPort() const
{
    sockaddr_storage address{};
    return queryName(getsockname, m_fd.load(), address) ? portOf(address) : 0;
}

int32_t PlatformSocket::remotePort() const
{
    sockaddr_storage address{};
    return queryName(getpeername, m_fd.load(), address) ? portOf(address) : 0;
}

} // namespace vyr
