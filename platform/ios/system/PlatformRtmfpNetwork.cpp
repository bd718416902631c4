/*
 * Turns the connection's sockets and pipes into members of the shell's selector and carries its
 * other requests to the system. Each socket or pipe enters its wait node in the network's map when
 * built and takes it out when destroyed. The wait looks up the nodes of the sources it is given,
 * lets a selector of its own wait on them, and answers with a place in the caller's list. The
 * map's lock covers single lookups and changes, not the wait itself, so a source must stay alive
 * until a wait that lists it has returned.
 */
#include "platform/ios/system/PlatformRtmfpNetwork.h"

#include <netdb.h>
#include <netinet/in.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "host/security/SecureRandom.h"
#include "platform/ios/system/LocalAddresses.h"
#include "platform/ios/system/PlatformUdpSocket.h"
#include "platform/ios/system/SocketSelector.h"
#include "platform/ios/system/UdpSocketWaitNode.h"
#include "platform/ios/system/WakePipe.h"

namespace vyr {

using coreplayer::p2p::RtmfpDatagramSocket;
using coreplayer::p2p::RtmfpWaitable;
using coreplayer::p2p::RtmfpWakePipe;

namespace {

// The library's families (2 and 30) as the system's.
int systemFamily(int32_t family) { return family == 30 ? AF_INET6 : AF_INET; }

// The node refers to the socket and is declared after it, so it is destroyed first. The
// destructor's body runs before either goes, so the map never keeps a node whose source is gone.
class UdpDatagram : public RtmfpDatagramSocket {
public:
    explicit UdpDatagram(PlatformRtmfpNetwork* network) : m_network(network)
    {
        m_node.setSocket(&m_socket);
        m_network->enter(this, &m_node);
    }
    ~UdpDatagram() override { m_network->leave(this); }

    // Port 0 of the any-address lets the system choose a free port, which localPort then reports.
    // The bind is tried only on a socket that opened.
    bool open(int32_t family)
    {
        PlatformSocketAddress any;
        any.setAny(systemFamily(family));
        return m_socket.open(systemFamily(family)) && m_socket.bind(any);
    }
    // An address longer than the 128-byte store becomes invalid in setRaw and is answered with -1,
    // without reaching the socket.
    int32_t sendTo(const uint8_t* bytes, uint32_t length, const sockaddr* address, socklen_t addressLength) override
    {
        PlatformSocketAddress to;
        to.setRaw(address, int32_t(addressLength));
        return to.isValid() ? m_socket.sendTo(bytes, int32_t(length), to) : -1;
    }
    // The source and its length are written only when bytes arrived; after 0 or -1 they hold what
    // the caller had there.
    int32_t receiveFrom(uint8_t* buffer, uint32_t capacity, sockaddr_storage* source, socklen_t* sourceLength) override
    {
        PlatformSocketAddress from;
        const int32_t received = m_socket.receiveFrom(buffer, int32_t(capacity), &from);
        if (received > 0) {
            std::memcpy(source, from.address(), size_t(from.length()));
            *sourceLength = socklen_t(from.length());
        }
        return received;
    }
    uint16_t localPort() const override { return uint16_t(m_socket.localPort()); }

private:
    PlatformRtmfpNetwork* m_network;
    PlatformUdpSocket m_socket;
    UdpSocketWaitNode m_node;
};

class Pipe : public RtmfpWakePipe {
public:
    explicit Pipe(PlatformRtmfpNetwork* network) : m_network(network) { m_network->enter(this, &m_pipe); }
    ~Pipe() override { m_network->leave(this); }
    bool isOpen() const { return m_pipe.descriptor() != -1; }
    bool signal() override { return m_pipe.signal(); }

private:
    PlatformRtmfpNetwork* m_network;
    WakePipe m_pipe;
};

} // namespace

// The cast keeps the low 32 bits, so the count starts again from 0 after about 49.7 days.
// Differences taken in uint32_t stay right across that point: 5 minus 4294967290 gives 11.
uint32_t PlatformRtmfpNetwork::milliseconds()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::unique_ptr<RtmfpDatagramSocket> PlatformRtmfpNetwork::openDatagramSocket(int32_t family)
{
    auto socket = std::make_unique<UdpDatagram>(this);
    // Dropping the socket here runs its destructor, which takes the node out of the map again and
    // closes the descriptor.
    if (!socket->open(family))
        return nullptr;
    return socket;
}

std::unique_ptr<RtmfpWakePipe> PlatformRtmfpNetwork::openWakePipe()
{
    auto pipe = std::make_unique<Pipe>(this);
    if (!pipe->isOpen())
        return nullptr;
    return pipe;
}

void PlatformRtmfpNetwork::enter(const RtmfpWaitable* source, SocketWaitNode* node)
{
    std::lock_guard<std::mutex> lock(m_nodesLock);
    m_nodes[source] = node;
}

void PlatformRtmfpNetwork::leave(const RtmfpWaitable* source)
{
    std::lock_guard<std::mutex> lock(m_nodesLock);
    m_nodes.erase(source);
}

// Null for a source that never entered or has already left; the wait passes over it.
SocketWaitNode* PlatformRtmfpNetwork::nodeOf(const RtmfpWaitable* source)
{
    std::lock_guard<std::mutex> lock(m_nodesLock);
    auto found = m_nodes.find(source);
    return found == m_nodes.end() ? nullptr : found->second;
}

// Answers the index in the caller's list of one ready source, or kTimedOut or kWaitFailed. Null,
// unknown and closed sources are skipped but still count as places in that list.
int32_t PlatformRtmfpNetwork::wait(RtmfpWaitable* const* sources, int32_t count, uint32_t timeoutMs)
{
    // The selector numbers only the members it waits on; each is mapped
    // back to its place in the caller's list.
    SocketSelector selector;
    std::vector<int32_t> places;
    std::vector<SocketWaitNode*> nodes;
    for (int32_t i = 0; i < count; ++i) {
        SocketWaitNode* node = sources[i] ? nodeOf(sources[i]) : nullptr;
        if (!node || node->descriptor() < 0)
            continue;
        nodes.push_back(node);
        places.push_back(i);
        selector.add(node);
    }
    bool failed = false;
    const int32_t ready = selector.wait(int32_t(timeoutMs), &failed);
    // The nodes outlive this call's selector, so each is taken out before any return, after a
    // failed wait too.
    for (SocketWaitNode* node : nodes)
        selector.remove(node);
    if (failed)
        return kWaitFailed;
    if (ready <= 0 || ready > int32_t(places.size()))
        return kTimedOut;
    // The selector counts from 1. With sources {a, null, b}, places is {0, 2}; ready 2 reads
    // places[1] and answers 2, the index of b.
    return places[size_t(ready - 1)];
}

// Appends to the caller's list without clearing it, in the resolver's order.
bool PlatformRtmfpNetwork::resolve(const std::string& host, uint16_t port, std::vector<sockaddr_storage>& addresses)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps the resolver from listing the same address once for each type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* answers = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &answers) != 0)
        return false;
    for (const addrinfo* answer = answers; answer; answer = answer->ai_next) {
        // The length check keeps the copy below inside the zeroed storage.
        if ((answer->ai_family != AF_INET && answer->ai_family != AF_INET6) ||
            answer->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        sockaddr_storage address{};
        std::memcpy(&address, answer->ai_addr, answer->ai_addrlen);
        addresses.push_back(address);
    }
    freeaddrinfo(answers);
    return !addresses.empty();
}

bool PlatformRtmfpNetwork::localAddresses(int32_t family, uint16_t port, std::vector<sockaddr_storage>& addresses)
{
    std::vector<PlatformSocketAddress> found;
    if (!vyr::localAddresses(nullptr, systemFamily(family), found))
        return false;
    // The interface addresses come without the wanted port, so each is copied with it before it
    // goes into the list.
    for (const PlatformSocketAddress& address : found) {
        sockaddr_storage storage{};
        const PlatformSocketAddress withPort = address.withPort(port);
        std::memcpy(&storage, withPort.address(), size_t(withPort.length()));
        addresses.push_back(storage);
    }
    return !addresses.empty();
}

bool PlatformRtmfpNetwork::secureRandom(uint8_t* bytes, uint32_t count)
{
    return host::SecureRandom::current().copyBytes(bytes, count) == host::SecureRandom::kFilled;
}

} // namespace vyr
