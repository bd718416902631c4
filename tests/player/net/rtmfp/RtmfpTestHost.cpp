/*
 * Drives the hosts and the link on a virtual clock. A datagram goes from the library through
 * sendPacket to VirtualNetwork::send, which applies the filter and the faults and files it by
 * delivery time; deliverDue later hands it to the host with that address, whose receive passes it
 * to the library. runUntil alternates delivering what is due with running the hosts until none has
 * work, and then jumps the clock to the next datagram or timer. The faults draw from one generator
 * in a fixed order, so the same seed and the same sends give the same run.
 */
#include "tests/player/net/rtmfp/RtmfpTestHost.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>

namespace coreplayer::rtmfp {

LinkAddress linkAddressOf(const SocketAddress& address)
{
    uint8_t image[28];
    const uint32_t length = address.canonicalImage(image);
    // The length is passed because the image may hold zero bytes, which would end a C string
    // early.
    return LinkAddress(reinterpret_cast<const char*>(image), length);
}

LinkAddress linkAddressOf(const sockaddr* address)
{
    SocketAddress converted;
    if (!converted.setFromSockaddr(address))
        return {};
    return linkAddressOf(converted);
}

bool socketAddressOf(const char* text, uint16_t port, SocketAddress* address)
{
    sockaddr_in6 v6 = {};
    sockaddr_in v4 = {};
    // inet_pton answers 1 only for text of the family asked, so "fd00::1" falls through to IPv6;
    // text of neither kind leaves the address untouched.
    if (inet_pton(AF_INET, text, &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        return address->setFromSockaddr(reinterpret_cast<sockaddr*>(&v4));
    }
    if (inet_pton(AF_INET6, text, &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(port);
        return address->setFromSockaddr(reinterpret_cast<sockaddr*>(&v6));
    }
    return false;
}

RtmfpTestHost::RtmfpTestHost(VirtualNetwork* network, const char* address, uint16_t port) : m_network(network)
{
    if (!socketAddressOf(address, port, &m_address))
        ADD_FAILURE() << "no address " << address;
    m_linkAddress = linkAddressOf(m_address);
}

uint32_t RtmfpTestHost::now() { return m_network->clock(); }

void RtmfpTestHost::postEvent(int32_t code, RefObject* object, uintptr_t) { m_events.push_back({code, object}); }

void RtmfpTestHost::interfaceWantsToSend(int32_t kind) { m_wantToSend.insert(kind); }

void RtmfpTestHost::sendPacket(const uint8_t* bytes, uint32_t length, const sockaddr* address, socklen_t, int32_t kind)
{
    const LinkAddress to = linkAddressOf(address);
    // Recorded before the filter and the faults, so a lost or altered datagram still stands in
    // sent as the library gave it.
    sent.push_back({m_network->time(), to, Datagram(bytes, bytes + length)});
    m_network->send(*this, to, bytes, length, kind);
}

socklen_t RtmfpTestHost::copySockaddr(sockaddr_storage* storage) const
{
    socklen_t length = sizeof(*storage);
    if (!m_address.copySockaddr(reinterpret_cast<sockaddr*>(storage), &length))
        return 0;
    return length;
}

void RtmfpTestHost::receive(const Datagram& bytes, const RtmfpTestHost& from, int32_t kind)
{
    ++receivedCount;
    if (!m_library)
        return;
    sockaddr_storage source;
    const socklen_t length = from.copySockaddr(&source);
    const auto handle = m_interfaces.find(kind);
    m_library->receivePacket(bytes.data(), uint32_t(bytes.size()), reinterpret_cast<sockaddr*>(&source), length,
                             handle == m_interfaces.end() ? -1 : handle->second);
}

bool RtmfpTestHost::runOnce()
{
    if (!m_library)
        return false;
    bool worked = false;
    if (m_library->timeUntilNextTimer(false) == 0) {
        m_library->serviceTimers();
        worked = true;
    }
    // Events posted while these run wait for the next round, as a host's
    // queue would hold them.
    for (size_t pending = m_events.size(); pending > 0 && !m_events.empty(); --pending) {
        // Taken off the queue first, because the library may post again from inside deliverEvent.
        const Event event = m_events.front();
        m_events.pop_front();
        deliveredEvents.push_back(event.code);
        m_library->deliverEvent(event.code, event.object);
        worked = true;
    }
    // The requests are moved out so that those made while servicing collect in an empty set, not
    // in the one being walked; clear is needed since a moved-from set need not be empty.
    const std::set<int32_t> kinds = std::move(m_wantToSend);
    m_wantToSend.clear();
    for (int32_t kind : kinds) {
        const auto handle = m_interfaces.find(kind);
        if (handle == m_interfaces.end())
            continue;
        const size_t before = sent.size();
        if (m_library->serviceInterface(handle->second))
            m_wantToSend.insert(kind);
        worked = worked || sent.size() != before || m_wantToSend.count(kind);
    }
    return worked || !m_events.empty();
}

bool RtmfpTestHost::nextWake(uint32_t* wait)
{
    if (!m_library)
        return false;
    *wait = m_library->timeUntilNextTimer(false);
    return true;
}

VirtualNetwork::VirtualNetwork(uint32_t seed, uint64_t startTime) : m_random(seed), m_time(startTime) {}

RtmfpTestHost* VirtualNetwork::addHost(const char* address, uint16_t port)
{
    // Held by pointer, so the address given out, also kept in datagrams on the way, stays good
    // when the vector grows.
    m_hosts.push_back(std::make_unique<RtmfpTestHost>(this, address, port));
    return m_hosts.back().get();
}

// A share of 0 draws nothing from the generator, so a fault that is off does not shift the others'
// draws. 100 passes for remainders 0 to 99, and 1000 for all.
bool VirtualNetwork::chance(uint32_t perMille) { return perMille && m_random() % 1000 < perMille; }

void VirtualNetwork::send(const RtmfpTestHost& from, const LinkAddress& to, const uint8_t* bytes, uint32_t length,
                          int32_t kind)
{
    InFlight datagram{&from, to, Datagram(bytes, bytes + length), kind};
    if (m_filter && !m_filter(from, to, datagram.bytes)) {
        ++m_lost;
        return;
    }
    if (chance(m_faults.lossPerMille)) {
        ++m_lost;
        return;
    }
    uint64_t delay = m_faults.delay;
    // Adds 0 to jitter inclusive: jitter 5 with delay 10 gives 10 to 15.
    if (m_faults.jitter)
        delay += m_random() % (m_faults.jitter + 1);
    if (chance(m_faults.reorderPerMille))
        delay += m_faults.reorderDelay;
    // The copy arrives 1 ms after the first and is filed before it, while datagram still holds its
    // bytes: the move below takes them away.
    if (chance(m_faults.duplicatePerMille))
        queue(m_time + delay + 1, datagram);
    queue(m_time + delay, std::move(datagram));
}

// The running number keeps the keys distinct; without it the map would drop a second datagram due
// at the same time.
void VirtualNetwork::queue(uint64_t at, InFlight datagram) { m_inFlight.emplace(std::make_pair(at, m_order++), std::move(datagram)); }

RtmfpTestHost* VirtualNetwork::hostAt(const LinkAddress& address)
{
    for (auto& host : m_hosts) {
        if (host->linkAddress() == address)
            return host.get();
    }
    return nullptr;
}

void VirtualNetwork::deliverDue()
{
    while (!m_inFlight.empty() && m_inFlight.begin()->first.first <= m_time) {
        // Taken out before delivery, since receive may lead the library to send, which adds to
        // this map; with delay 0 the loop goes on to deliver those too.
        InFlight datagram = std::move(m_inFlight.begin()->second);
        m_inFlight.erase(m_inFlight.begin());
        if (RtmfpTestHost* host = hostAt(datagram.to))
            host->receive(datagram.bytes, *datagram.from, datagram.kind);
        else
            ++m_lost;
    }
}

void VirtualNetwork::runHostsUntilQuiet()
{
    // A library that never settles is a fault of its own: the bound ends
    // the round instead of the test.
    for (int round = 0; round < 100000; ++round) {
        bool worked = false;
        // runOnce stands first in the ||, so each host runs even when an earlier one has worked.
        for (auto& host : m_hosts)
            worked = host->runOnce() || worked;
        deliverDue();
        if (!worked)
            return;
    }
    ADD_FAILURE() << "the hosts never became quiet";
}

uint64_t VirtualNetwork::nextEventTime()
{
    uint64_t next = UINT64_MAX;
    if (!m_inFlight.empty())
        next = m_inFlight.begin()->first.first;
    for (auto& host : m_hosts) {
        // A wait of 0 counts as 1, so the clock moves on even when a host asks to run again at
        // once. With no datagram and no library the time stays UINT64_MAX, and runUntil goes to
        // its end.
        uint32_t wait = 0;
        if (host->nextWake(&wait))
            next = std::min(next, m_time + std::max<uint32_t>(wait, 1));
    }
    return next;
}

void VirtualNetwork::runFor(uint64_t milliseconds)
{
    runUntil([] { return false; }, milliseconds);
}

bool VirtualNetwork::runUntil(const std::function<bool()>& done, uint64_t limit)
{
    const uint64_t end = m_time + limit;
    for (;;) {
        deliverDue();
        runHostsUntilQuiet();
        if (done())
            return true;
        const uint64_t next = nextEventTime();
        // Nothing more falls within the limit: the clock is set to the end exactly, so runFor(400)
        // moves it by 400 even when idle, and the condition gets one last check there.
        if (next > end) {
            m_time = end;
            deliverDue();
            runHostsUntilQuiet();
            return done();
        }
        m_time = next;
    }
}

} // namespace coreplayer::rtmfp
