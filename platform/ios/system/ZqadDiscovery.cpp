/*
 * Finds proxies on the local network by sending a request datagram to each destination and
 * gathering answers until a deadline. discover uses one socket per destination, polls them
 * together, filters by source address and parses what is left; discoverOne picks one of the
 * results. Calls share the destination list set by setDestinations, which is copied under g_lock
 * so that the lock is not held during the wait. Both discover and discoverOne block the calling
 * thread while they wait.
 */
#include "platform/ios/system/ZqadDiscovery.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>

#include "player/core/util/PlatformTimer.h"
#include "player/net/rtmp/ZqadPacket.h"

namespace vyr {

namespace {

std::mutex g_lock;
// Guarded by g_lock. Empty means that discover falls back on defaultDestinations.
std::vector<sockaddr_storage> g_destinations;

uint32_t randomId()
{
    uint32_t id = 0;
    while (getrandom(&id, sizeof id, 0) != ssize_t(sizeof id)) {
        // An interrupted call is tried again; any other failure takes the id from the clock, so
        // the caller gets one in either case.
        if (errno != EINTR)
            return uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    return id;
}

std::vector<sockaddr_storage> defaultDestinations(uint16_t port)
{
    std::vector<sockaddr_storage> destinations;
    sockaddr_storage v4{};
    auto* broadcast = reinterpret_cast<sockaddr_in*>(&v4);
    broadcast->sin_family = AF_INET;
    broadcast->sin_addr.s_addr = htonl(INADDR_BROADCAST);
    broadcast->sin_port = htons(port);
    destinations.push_back(v4);
    addrinfo hints{};
    hints.ai_family = AF_INET6;
    hints.ai_socktype = SOCK_DGRAM;
    // The text is parsed as a numeric address, so this does not wait on a name lookup. If it
    // fails, the IPv4 broadcast is the one destination left.
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (getaddrinfo("ff02::1", std::to_string(port).c_str(), &hints, &found) == 0 && found) {
        sockaddr_storage v6{};
        std::memcpy(&v6, found->ai_addr, found->ai_addrlen);
        destinations.push_back(v6);
    }
    if (found)
        freeaddrinfo(found);
    return destinations;
}

socklen_t lengthOf(const sockaddr_storage& address)
{
    // The size that belongs to the family, not that of the larger storage.
    return address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
}

bool sameIPv4Subnet(const in_addr& source)
{
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return false;
    bool same = false;
    for (ifaddrs* at = interfaces; at && !same; at = at->ifa_next) {
        if (!at->ifa_addr || !at->ifa_netmask || at->ifa_addr->sa_family != AF_INET)
            continue;
        const uint32_t local = reinterpret_cast<const sockaddr_in*>(at->ifa_addr)->sin_addr.s_addr;
        const uint32_t mask = reinterpret_cast<const sockaddr_in*>(at->ifa_netmask)->sin_addr.s_addr;
        same = mask != 0 && (local & mask) == (source.s_addr & mask);
    }
    freeifaddrs(interfaces);
    return same;
}

} // namespace

void ZqadDiscovery::setDestinations(std::vector<sockaddr_storage> destinations)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_destinations = std::move(destinations);
}

bool ZqadDiscovery::acceptableSource(const sockaddr_storage& source)
{
    if (source.ss_family == AF_INET) {
        const in_addr address = reinterpret_cast<const sockaddr_in*>(&source)->sin_addr;
        const uint32_t host = ntohl(address.s_addr);
        // In host order the first byte is on top: 127 is the loopback network, and 0xA9FE is
        // 169.254, the link-local range. Neither needs a look at the interfaces.
        if ((host >> 24) == 127 || (host >> 16) == 0xA9FE)
            return true;
        return sameIPv4Subnet(address);
    }
    if (source.ss_family == AF_INET6) {
        const in6_addr& address = reinterpret_cast<const sockaddr_in6*>(&source)->sin6_addr;
        return IN6_IS_ADDR_LINKLOCAL(&address) || IN6_IS_ADDR_LOOPBACK(&address);
    }
    return false;
}

std::vector<coreplayer::ZqadProxyInfo> ZqadDiscovery::discover(uint16_t port, const std::string& uri, uint16_t zone,
                                                               int32_t waitMs)
{
    std::vector<sockaddr_storage> destinations;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        destinations = g_destinations;
    }
    // The port matters here alone; destinations that were set bring their own.
    if (destinations.empty())
        destinations = defaultDestinations(port);
    const uint32_t id = randomId();
    const std::vector<uint8_t> request =
        coreplayer::ZqadPacket::request(id, coreplayer::platformGetTimerMs(), zone, uri).serialise();

    std::vector<pollfd> sockets;
    for (const sockaddr_storage& destination : destinations) {
        const int fd = socket(destination.ss_family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            continue;
        const int on = 1;
        // Sending to a broadcast address is refused without this option.
        bool whole = setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
        // Datagrams can get lost, and a second copy raises the chance that one arrives. Both must
        // go out whole for the socket to be kept.
        for (int time = 0; time < 2; ++time) {
            const ssize_t sent = sendto(fd, request.data(), request.size(), 0,
                                        reinterpret_cast<const sockaddr*>(&destination), lengthOf(destination));
            whole = whole && sent == ssize_t(request.size());
        }
        // A socket whose request did not go out whole waits for nothing.
        if (whole)
            sockets.push_back({fd, POLLIN, 0});
        else
            close(fd);
    }

    std::vector<coreplayer::ZqadProxyInfo> answers;
    // Fixed once, so incoming datagrams do not extend the wait: with waitMs 500 and a datagram at
    // 200 ms, the next poll waits at most 300. With waitMs at zero or below, nothing is read.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs > 0 ? waitMs : 0);
    int32_t read = 0;
    while (!sockets.empty() && read < kMaxAnswers) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || poll(sockets.data(), nfds_t(sockets.size()), int(left.count())) <= 0)
            break;
        for (pollfd& socket : sockets) {
            if (!(socket.revents & POLLIN))
                continue;
            uint8_t datagram[kDatagramBytes];
            sockaddr_storage source{};
            socklen_t sourceLength = sizeof source;
            const ssize_t n = recvfrom(socket.fd, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&source),
                                       &sourceLength);
            if (n < 1)
                continue;
            // Counted before the checks, so rejected datagrams use up kMaxAnswers too. The limit
            // is tested between polls, so a last round over several sockets can go past it.
            ++read;
            if (!acceptableSource(source))
                continue;
            std::optional<coreplayer::ZqadProxyInfo> answer = coreplayer::parseZqadResponse(datagram, size_t(n), id);
            if (!answer)
                continue;
            const uint8_t acknowledgement = 0;
            // An acknowledgement that does not go out leaves the answer as good.
            (void)sendto(socket.fd, &acknowledgement, 1, 0, reinterpret_cast<const sockaddr*>(&source), sourceLength);
            // Answers are not compared with each other, so a proxy that replies twice is listed
            // twice.
            answers.push_back(std::move(*answer));
        }
    }
    for (const pollfd& socket : sockets)
        close(socket.fd);
    return answers;
}

bool ZqadDiscovery::discoverOne(uint16_t port, const std::string& uri, uint16_t zone, int32_t waitMs,
                                coreplayer::ZqadProxyInfo& chosen)
{
    const std::vector<coreplayer::ZqadProxyInfo> answers = discover(port, uri, zone, waitMs);
    const coreplayer::ZqadProxyInfo* choice = coreplayer::chooseZqadProxy(answers, [] { return randomId() & 1; });
    if (!choice)
        return false;
    // Copied while answers, which the choice was made from, is still alive. Without a choice,
    // chosen keeps its old content.
    chosen = *choice;
    return true;
}

} // namespace vyr
