/*
 * Drives two protocol instances over real loopback sockets in a single thread. What an instance
 * sends comes back through sendPacket into the faulty socket, which may drop, hold or double it
 * before the kernel gets it. runUdpPeers alternates runOnce on both peers, and each pass takes in
 * datagrams, runs due timers, delivers queued events and lets the interface send. Callbacks made
 * meanwhile only queue an event or set a flag, which a pass picks up later. When neither peer had
 * work, the loop sleeps in poll until a datagram or a timer is due.
 */
#include "tests/player/net/rtmfp/UdpTestHost.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>

#include <chrono>
#include <cstring>

#include "player/net/rtmfp/FlowSignature.h"

namespace coreplayer::rtmfp {

bool FaultyUdpSocket::open(int32_t family)
{
    if (!m_socket.open(family))
        return false;
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (family == AF_INET) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
        v4->sin_family = AF_INET;
        v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof(sockaddr_in);
    } else {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
        v6->sin6_family = AF_INET6;
        v6->sin6_addr = in6addr_loopback;
        length = sizeof(sockaddr_in6);
    }
    // The address still has port 0 here, which asks the system for a free one. The chosen port is
    // stored after the bind, so that localAddress() can serve other peers as a destination.
    m_local.setRaw(&storage, int32_t(length));
    if (!m_socket.bind(m_local))
        return false;
    m_local.setPort(uint16_t(m_socket.localPort()));
    return m_socket.localPort() > 0;
}

void FaultyUdpSocket::sendNow(const std::vector<uint8_t>& bytes, const vyr::PlatformSocketAddress& to)
{
    // Counts datagrams handed to the kernel, a duplicate counting again and a dropped one not at
    // all. A short send counts as a failure too.
    ++sent;
    if (m_socket.sendTo(bytes.data(), int32_t(bytes.size()), to) != int32_t(bytes.size()))
        ++failures;
}

int32_t FaultyUdpSocket::sendTo(const uint8_t* bytes, uint32_t length, const sockaddr* address,
                                socklen_t addressLength)
{
    vyr::PlatformSocketAddress to;
    to.setRaw(address, int32_t(addressLength));
    // A loss is reported as a full send, so the sender can't notice it. A datagram already held
    // stays held, as this path returns before the flush.
    if (chance(m_faults.lossPerMille)) {
        ++dropped;
        return int32_t(length);
    }
    const std::vector<uint8_t> datagram(bytes, bytes + length);
    // At most one datagram is held. With A held, the next one, B, can't be held as well: it goes
    // out first and the flush sends A after it, giving B, A, or B, B, A when B is doubled.
    if (!m_holding && chance(m_faults.reorderPerMille)) {
        m_holding = true;
        m_held = datagram;
        m_heldTo = to;
        return int32_t(length);
    }
    sendNow(datagram, to);
    if (chance(m_faults.duplicatePerMille))
        sendNow(datagram, to);
    flushHeld();
    return int32_t(length);
}

void FaultyUdpSocket::flushHeld()
{
    if (!m_holding)
        return;
    m_holding = false;
    sendNow(m_held, m_heldTo);
}

UdpPeer::UdpPeer(uint32_t seed, int32_t family) : m_socket(seed)
{
    // Each object goes into a later one, the instance last, so the order matters; the destructor
    // releases them in reverse. The one seed drives both the socket's faults and the random
    // source. A failed open shows only in isOpen().
    m_random = new FallbackRandomSource;
    m_random->generator().setSeed(seed);
    m_adapter = new DefaultCryptoAdapter(false, nullptr, m_random);
    m_codec = new FlowSignatureCodec;
    m_listener = new RecordingListener;
    m_instance = new RtmfpInstance(this, m_listener, m_adapter, m_codec);
    m_interfaceHandle = m_instance->addInterface(family == AF_INET ? 1 : 2);
    m_open = m_socket.open(family);
}

UdpPeer::~UdpPeer()
{
    m_instance->release();
    m_listener->release();
    static_cast<RefObject*>(m_codec)->release();
    m_adapter->release();
    m_random->release();
}

uint32_t UdpPeer::now()
{
    // Cut to 32 bits, the count wraps after about 49.7 days. Times should be compared by unsigned
    // subtraction, as runUdpPeers does.
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

void UdpPeer::sendPacket(const uint8_t* bytes, uint32_t length, const sockaddr* address, socklen_t addressLength,
                         int32_t)
{
    // The result is dropped: losses and failed sends show only in the socket's counters.
    m_socket.sendTo(bytes, length, address, addressLength);
}

bool UdpPeer::runOnce()
{
    bool worked = false;
    uint8_t datagram[9000];
    for (;;) {
        vyr::PlatformSocketAddress from;
        // Reads until the socket has nothing more to give. Only a negative result ends the loop,
        // so an empty datagram still reaches the instance.
        const int32_t received = m_socket.socket().receiveFrom(datagram, sizeof datagram, &from);
        if (received < 0)
            break;
        m_instance->receivePacket(datagram, uint32_t(received), from.address(), socklen_t(from.length()),
                                  m_interfaceHandle);
        worked = true;
    }
    if (m_instance->timeUntilNextTimer(false) == 0) {
        m_instance->serviceTimers();
        worked = true;
    }
    // The count is taken once, so events posted during delivery wait for the next pass and can't
    // keep this loop going forever. Events posted by the timers above are still delivered in this
    // pass.
    for (size_t pending = m_events.size(); pending > 0; --pending) {
        const auto event = m_events.front();
        m_events.pop_front();
        m_instance->deliverEvent(event.first, event.second);
        worked = true;
    }
    while (m_wantsToSend) {
        m_wantsToSend = m_instance->serviceInterface(m_interfaceHandle);
        worked = true;
    }
    // Without this the last datagram of a burst could stay held with nothing following to push it
    // out. It doesn't count as work.
    m_socket.flushHeld();
    return worked;
}

Bytes UdpPeer::fingerprint() const
{
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    // The adapter allocates the buffer, so it is copied and freed here. A failure gives an empty
    // result.
    if (!m_adapter->fingerprintDiscriminator(&m_adapter->ownCertificate(), &bytes, &length))
        return {};
    Bytes copy(bytes, bytes + length);
    clibFree(bytes);
    return copy;
}

SendFlow* UdpPeer::openFlowTo(const UdpPeer& other, uint32_t sendBufferLimit)
{
    const Bytes discriminator = other.fingerprint();
    const sockaddr* to[] = {other.m_socket.localAddress().address()};
    FlowSignature* signature = FlowSignature::makeConnectionSignature(1);
    SendFlow* flow = m_instance->openFlowWithDiscriminator(to, 1, 0, discriminator.data(),
                                                           uint32_t(discriminator.size()), signature,
                                                           sendBufferLimit, 3, 0);
    // Drops only the reference made here. The caller gets the flow and releases it when done.
    signature->release();
    return flow;
}

Session* UdpPeer::sessionWith(const UdpPeer& other) const
{
    SocketAddress address;
    if (!address.setFromSockaddr(other.m_socket.localAddress().address()))
        return nullptr;
    return m_instance->sessionAt(address);
}

bool runUdpPeers(UdpPeer& a, UdpPeer& b, const std::function<bool()>& done, uint32_t limit)
{
    const uint32_t start = a.now();
    while (!done()) {
        // Unsigned subtraction stays right across a wrap: from 4294967290 to 4 gives 10 ms.
        if (a.now() - start > limit)
            return false;
        // Both peers run in each round; calling b.runOnce() to the right of the || would skip it
        // whenever a had worked.
        const bool workedA = a.runOnce();
        const bool worked = b.runOnce() || workedA;
        if (worked)
            continue;
        pollfd sockets[2] = {{a.fd(), POLLIN, 0}, {b.fd(), POLLIN, 0}};
        // The sleep is capped at 50 ms so that the condition and the limit are looked at again
        // even when timers are far off: waits of 400 and 120 give 50.
        const uint32_t wait = std::min(a.wait(), b.wait());
        if (poll(sockets, 2, int(std::min<uint32_t>(wait, 50))) < 0)
            return false;
    }
    return true;
}

} // namespace coreplayer::rtmfp
