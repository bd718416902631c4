/*
 * Waits for one debugger to connect over TCP and hands its socket to the caller. A successful
 * listen() leaves a non-blocking socket in m_socket; acceptOrTimeOut() then polls it, passes each
 * connection through the peer policy and closes the listening socket however the wait ends. The
 * policy is applied twice, to the address listened on and to the address of the peer. A new wait
 * therefore needs a new call of listen().
 */
#include "platform/ios/DebuggerListener.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "vm/platform/PlatformOutput.h"

namespace vyr {

namespace {

constexpr const char* kLoopbackHost = "127.0.0.1";
// The longest single poll, so that the loop comes round often enough to report the seconds left.
constexpr int kPollStepMs = 1000;

// Takes the whole 127 network for IPv4: 0x7f000001 shifted right by 24 is 127. Any other address
// family counts as remote.
bool isLoopback(const sockaddr* address)
{
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
    }
    if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        if (IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr))
            return true;
        // An IPv4 peer of a dual-stack socket.
        return IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr) && v6->sin6_addr.s6_addr[12] == 127;
    }
    return false;
}

// Returns an empty text on failure, which cannot equal the non-empty allowed peer it is compared
// with, so such a peer is refused.
std::string numericAddress(const sockaddr* address, socklen_t length)
{
    char text[NI_MAXHOST];
    if (getnameinfo(address, length, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0)
        return "";
    return text;
}

void closeSocket(int socket)
{
    if (close(socket) != 0)
        TVgc::logMessage("debugger listener: closing a socket failed: %s\n", std::strerror(errno));
}

} // namespace

DebuggerListener::DebuggerListener(std::string host, int32_t port, DebuggerListenPolicy policy)
    : m_host(host.empty() ? kLoopbackHost : std::move(host)),
      m_port(port == 0 ? kDefaultPort : port),
      m_policy(std::move(policy))
{
}

DebuggerListener::~DebuggerListener() { closeListening(); }

bool DebuggerListener::listen()
{
    if (!kAvailable) {
        TVgc::logMessage("debugger listener: this build does not take remote debuggers\n");
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Numeric only: a host name is an error here and no name lookup takes place.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
    addrinfo* found = nullptr;
    const std::string portText = std::to_string(m_port);
    const int status = getaddrinfo(m_host.c_str(), portText.c_str(), &hints, &found);
    if (status != 0) {
        TVgc::logMessage("debugger listener: %s is no numeric address: %s\n", m_host.c_str(), gai_strerror(status));
        return false;
    }
    // The parsed address is tested, not the text, and before a socket exists.
    if (!m_policy.allowRemote && !isLoopback(found->ai_addr)) {
        TVgc::logMessage("debugger listener: %s is not the loopback address and remote debuggers are not allowed\n",
                         m_host.c_str());
        freeaddrinfo(found);
        return false;
    }
    // Non-blocking, so that accept4 returns at once if a connection has gone between poll and
    // accept.
    m_socket = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // The chain stops at the first call that fails; the leading :: picks the system's listen over
    // this method.
    const bool listening = m_socket >= 0 && bind(m_socket, found->ai_addr, found->ai_addrlen) == 0
                           && ::listen(m_socket, 1) == 0;
    freeaddrinfo(found);
    if (!listening) {
        TVgc::logMessage("debugger listener: cannot listen on %s port %d: %s\n", m_host.c_str(), m_port,
                         std::strerror(errno));
        closeListening();
    }
    return listening;
}

int32_t DebuggerListener::boundPort() const
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (m_socket < 0 || getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
}

// Measured on the real clock: refused peers must not stretch the wait.
int DebuggerListener::acceptOrTimeOut(int32_t seconds, const std::function<void(int32_t)>& tick)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int32_t told = seconds;
    // Without a listening socket the loop is skipped and the result is -1 at once.
    while (m_socket >= 0) {
        const int64_t leftMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   deadline - std::chrono::steady_clock::now()).count();
        if (leftMs <= 0)
            break;
        // Rounded up: 59001 ms left still counts as 60 seconds and 59000 ms as 59. The tick thus
        // hears neither the starting value nor 0.
        const int32_t leftSeconds = int32_t((leftMs + 999) / 1000);
        if (leftSeconds < told && tick)
            tick(leftSeconds);
        told = leftSeconds;
        pollfd waiting{m_socket, POLLIN, 0};
        const int ready = poll(&waiting, 1, int(std::min<int64_t>(leftMs, kPollStepMs)));
        if (ready < 0 && errno != EINTR) {
            TVgc::logMessage("debugger listener: waiting failed: %s\n", std::strerror(errno));
            break;
        }
        // An interrupted poll, a timeout and a refused peer all give -1 here, and the wait goes on
        // until the deadline.
        const int accepted = ready > 0 ? tryAccept() : -1;
        if (accepted >= 0) {
            closeListening();
            return accepted;
        }
    }
    closeListening();
    return -1;
}

int DebuggerListener::tryAccept()
{
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    const int accepted = accept4(m_socket, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (accepted < 0) {
        // These errors mean that no connection is ready or that it went away, so they are not
        // logged.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
            TVgc::logMessage("debugger listener: accepting failed: %s\n", std::strerror(errno));
        return -1;
    }
    if (!acceptablePeer(&peer)) {
        TVgc::logMessage("debugger listener: refused a debugger from %s\n",
                         numericAddress(reinterpret_cast<const sockaddr*>(&peer), length).c_str());
        closeSocket(accepted);
        return -1;
    }
    return accepted;
}

// Loopback peers pass whatever the policy says. The allowed peer is compared as text, so it must
// be spelled as getnameinfo writes it.
bool DebuggerListener::acceptablePeer(const void* address) const
{
    const auto* peer = static_cast<const sockaddr*>(address);
    if (isLoopback(peer))
        return true;
    if (!m_policy.allowRemote)
        return false;
    if (m_policy.allowedPeer.empty())
        return true;
    const socklen_t length = peer->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    return numericAddress(peer, length) == m_policy.allowedPeer;
}

void DebuggerListener::closeListening()
{
    if (m_socket < 0)
        return;
    closeSocket(m_socket);
    // The reset makes a second call do nothing, so the destructor cannot close a descriptor number
    // that has been reused since.
    m_socket = -1;
}

} // namespace vyr
