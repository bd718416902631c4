#pragma once

// The library's host for tests: a virtual clock, and an in-memory link
// between any number of hosts that loses, reorders, duplicates and delays
// datagrams from one seeded generator, so that a run repeats exactly. Each
// host keeps the events its library posts and hands them back in order,
// fires its timers and services its interfaces, as a network thread does;
// the network advances time only when every host is quiet.

#include <sys/socket.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "player/net/rtmfp/PlatformCallbacks.h"
#include "player/net/rtmfp/base/SocketAddress.h"

namespace coreplayer::rtmfp {

using Datagram = std::vector<uint8_t>;
// An address as the link compares them: the canonical image of its family,
// port and address bytes.
using LinkAddress = std::string;

LinkAddress linkAddressOf(const SocketAddress& address);
LinkAddress linkAddressOf(const sockaddr* address);

// The host loop operations a library answers.
class HostedLibrary {
public:
    virtual ~HostedLibrary() = default;
    virtual uint32_t timeUntilNextTimer(bool notify) = 0;
    virtual void serviceTimers() = 0;
    virtual void receivePacket(const uint8_t* bytes, uint32_t length, const sockaddr* address, socklen_t addressLength,
                               int32_t interfaceHandle) = 0;
    // True while sessions stay queued on the interface.
    virtual bool serviceInterface(int32_t interfaceHandle) = 0;
    virtual void deliverEvent(int32_t code, RefObject* object) = 0;
};

// Shares in thousandths, and times in milliseconds.
struct LinkFaults {
    uint32_t lossPerMille = 0;
    uint32_t duplicatePerMille = 0;
    // A reordered datagram waits reorderDelay more than the others.
    uint32_t reorderPerMille = 0;
    uint32_t reorderDelay = 30;
    uint32_t delay = 10;
    uint32_t jitter = 0;
};

class VirtualNetwork;

class RtmfpTestHost : public PlatformCallbacks {
public:
    struct Sent {
        uint64_t time;
        LinkAddress to;
        Datagram bytes;
    };

    RtmfpTestHost(VirtualNetwork* network, const char* address, uint16_t port);

    uint32_t now() override;
    void timersChanged(uint32_t firstFireTime) override { ++timersChangedCount; }
    void postEvent(int32_t code, RefObject* object, uintptr_t data) override;
    void interfaceWantsToSend(int32_t kind) override;
    void sendPacket(const uint8_t* bytes, uint32_t length, const sockaddr* address, socklen_t addressLength,
                    int32_t kind) override;
    void closed() override { ++closedCount; }

    // The library this host runs, and the handle its interface of a kind has.
    void attach(HostedLibrary* library) { m_library = library; }
    void setInterface(int32_t kind, int32_t handle) { m_interfaces[kind] = handle; }
    const SocketAddress& address() const { return m_address; }
    const LinkAddress& linkAddress() const { return m_linkAddress; }
    socklen_t copySockaddr(sockaddr_storage* storage) const;

    // A datagram from the link, handed to the library on the interface of
    // the kind it came to.
    void receive(const Datagram& bytes, const RtmfpTestHost& from, int32_t kind);
    // Posted events, due timers and waiting interfaces, one round; whether
    // anything was done.
    bool runOnce();
    // The time until this host's library wants to run; none without one.
    bool nextWake(uint32_t* wait);

    std::vector<Sent> sent;
    std::vector<int32_t> deliveredEvents;
    int32_t closedCount = 0;
    int32_t timersChangedCount = 0;
    int32_t receivedCount = 0;

private:
    struct Event {
        int32_t code;
        RefObject* object;
    };

    VirtualNetwork* m_network;
    HostedLibrary* m_library = nullptr;
    SocketAddress m_address;
    LinkAddress m_linkAddress;
    std::deque<Event> m_events;
    std::set<int32_t> m_wantToSend;
    std::map<int32_t, int32_t> m_interfaces;
};

class VirtualNetwork {
public:
    // The clock starts where the test says, to cross the 32-bit wrap.
    explicit VirtualNetwork(uint32_t seed, uint64_t startTime = 1000000);

    RtmfpTestHost* addHost(const char* address, uint16_t port = 1935);
    void setFaults(const LinkFaults& faults) { m_faults = faults; }
    // Sees every datagram before the link's faults; answering false drops it.
    void setFilter(std::function<bool(const RtmfpTestHost& from, const LinkAddress& to, Datagram& bytes)> filter)
    {
        m_filter = std::move(filter);
    }

    uint64_t time() const { return m_time; }
    uint32_t clock() const { return uint32_t(m_time); }
    void send(const RtmfpTestHost& from, const LinkAddress& to, const uint8_t* bytes, uint32_t length, int32_t kind);
    // Runs every host and the link up to that much later.
    void runFor(uint64_t milliseconds);
    // Until the condition holds (checked whenever the hosts are quiet) or
    // the time runs out; whether it held.
    bool runUntil(const std::function<bool()>& done, uint64_t limit);
    uint64_t datagramsInFlight() const { return m_inFlight.size(); }
    uint64_t datagramsLost() const { return m_lost; }

private:
    struct InFlight {
        const RtmfpTestHost* from;
        LinkAddress to;
        Datagram bytes;
        int32_t kind;
    };

    bool chance(uint32_t perMille);
    void queue(uint64_t at, InFlight datagram);
    void deliverDue();
    void runHostsUntilQuiet();
    uint64_t nextEventTime();
    RtmfpTestHost* hostAt(const LinkAddress& address);

    std::mt19937 m_random;
    uint64_t m_time;
    uint64_t m_order = 0;
    uint64_t m_lost = 0;
    LinkFaults m_faults;
    std::function<bool(const RtmfpTestHost&, const LinkAddress&, Datagram&)> m_filter;
    std::vector<std::unique_ptr<RtmfpTestHost>> m_hosts;
    // By delivery time, then by the order sent.
    std::map<std::pair<uint64_t, uint64_t>, InFlight> m_inFlight;
};

// A text address ("10.0.0.1", "fd00::1") and port as a library address.
bool socketAddressOf(const char* text, uint16_t port, SocketAddress* address);

} // namespace coreplayer::rtmfp
