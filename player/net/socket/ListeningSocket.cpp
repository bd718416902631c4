/*
 * Wraps the BSD calls of a listening socket around one atomic descriptor, where -1 means closed.
 * The calls go in the order bindTo, listen, then waitForConnection and accept in turn, until close
 * puts -1 back. AddressInfoHolder owns the list whose entries bindTo takes, until its next
 * resolve, clear or destruction.
 */
#include "player/net/socket/ListeningSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace coreplayer {

namespace {

bool addressText(const sockaddr_storage& address, std::string& text, int32_t& port)
{
    // The longest IPv6 text takes 46 bytes with its ending zero, so 64 hold either family.
    char buffer[64] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        if (!inet_ntop(AF_INET, &v4.sin_addr, buffer, sizeof buffer))
            return false;
        // The field is in network byte order: unconverted, port 80 would read as 20480 on a
        // little-endian machine.
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        if (!inet_ntop(AF_INET6, &v6.sin6_addr, buffer, sizeof buffer))
            return false;
        port = ntohs(v6.sin6_port);
    }
    text = buffer;
    return true;
}

bool nameOf(int fd, bool peer, std::string& text, int32_t& port)
{
    // Reset before anything can fail, because localPort ignores the answer and returns the port as
    // it stands.
    text.clear();
    port = 0;
    if (fd == -1)
        return false;
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int answer = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                            : getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return answer == 0 && addressText(address, text, port);
}

} // namespace

bool ListeningSocket::bindTo(const addrinfo* entry)
{
    if (m_fd != -1 || !entry)
        return false;
    const int fd = socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC, entry->ai_protocol);
    if (fd == -1)
        return false;
    const int on = 1;
    // The option has to be set before bind. It keeps the IPv6 socket off IPv4 traffic, so that an
    // IPv4 socket can hold the same port beside it.
    const bool optionSet = entry->ai_family != AF_INET6 || setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on) == 0;
    if (!optionSet || ::bind(fd, entry->ai_addr, entry->ai_addrlen) != 0) {
        ::close(fd);
        return false;
    }
    // Stored only after bind worked, so a failed entry leaves the record closed and the next entry
    // can be tried.
    m_fd = fd;
    return true;
}

bool ListeningSocket::listen(int backlog)
{
    return m_fd != -1 && ::listen(m_fd, backlog <= 0 ? kDefaultBacklog : backlog) == 0;
}

int ListeningSocket::accept()
{
    const int fd = m_fd.load();
    return fd == -1 ? -1 : ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
}

bool ListeningSocket::waitForConnection(int milliseconds)
{
    pollfd listener{m_fd.load(), POLLIN, 0};
    // poll also answers 1 for an error on the descriptor, so true does not promise that accept
    // will succeed.
    return listener.fd != -1 && poll(&listener, 1, milliseconds) == 1;
}

bool ListeningSocket::close()
{
    if (m_fd == -1)
        return false;
    // The exchange gives the descriptor to one caller only; a second close at the same moment gets
    // -1 and closes nothing.
    const int fd = m_fd.exchange(-1);
    return fd != -1 && ::close(fd) == 0;
}

bool ListeningSocket::localAddressText(std::string& out) const
{
    int32_t port = 0;
    return socketLocalAddress(m_fd, out, port);
}

int32_t ListeningSocket::localPort() const
{
    std::string text;
    int32_t port = 0;
    socketLocalAddress(m_fd, text, port);
    return port;
}

const addrinfo* AddressInfoHolder::resolve(const char* host, int32_t port, int flags, int family, int socketType,
                                           int protocol)
{
    clear();
    addrinfo hints{};
    // With AI_PASSIVE a null host resolves to the wildcard address, which listens on all
    // interfaces.
    hints.ai_flags = flags | AI_PASSIVE;
    hints.ai_family = family;
    hints.ai_socktype = socketType;
    hints.ai_protocol = protocol;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host, service.c_str(), &hints, &m_list) != 0) {
        m_list = nullptr;
        return nullptr;
    }
    return m_list;
}

void AddressInfoHolder::clear()
{
    if (m_list)
        freeaddrinfo(m_list);
    m_list = nullptr;
}

bool socketLocalAddress(int fd, std::string& text, int32_t& port)
{
    return nameOf(fd, false, text, port);
}

bool socketPeerAddress(int fd, std::string& text, int32_t& port)
{
    return nameOf(fd, true, text, port);
}

} // namespace coreplayer
