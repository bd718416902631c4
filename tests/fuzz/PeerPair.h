/*
 * Carries a session handshake and later traffic between two protocol instances inside one process
 * and thread, with no sockets and no real time. Each end queues what its instance asks for through
 * the callbacks: events, a wish to send, and outgoing datagrams. The pair's run moves the shared
 * clock once, then alternates between letting both ends work off their queues and swapping their
 * outboxes, until a round finds nothing to do. Opening a flow from the initiator to the responder
 * starts the session, so open comes before use of the session or the flow.
 */
#pragma once

// Two peer-to-peer instances with an open session between them, on a
// host of the fuzzers' own: a clock moved by hand, the posted events run
// in order, and datagrams handed straight to the other instance. Both
// adapters draw from seeded generators, so every run makes the same
// certificates, tags, keys and packets: what the seed writer records, the
// fuzzer's pair reads.

#include <sys/socket.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "player/net/rtmfp/DefaultCryptoAdapter.h"
#include "player/net/rtmfp/FlowListener.h"
#include "player/net/rtmfp/FlowSignatureCodec.h"
#include "player/net/rtmfp/PlatformCallbacks.h"
#include "player/net/rtmfp/RtmfpInstance.h"
#include "player/net/rtmfp/SendFlow.h"
#include "player/net/rtmfp/Session.h"
#include "player/net/rtmfp/base/ClibHooks.h"
#include "player/net/rtmfp/base/FallbackRandomSource.h"

namespace peerpair {

using namespace coreplayer::rtmfp;

class PairEnd : public PlatformCallbacks {
public:
    PairEnd(const char* address, uint32_t seed, uint32_t* clock) : m_clock(clock)
    {
        sockaddr_in* v4 = reinterpret_cast<sockaddr_in*>(&self);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(1935);
        inet_pton(AF_INET, address, &v4->sin_addr);
        random = new FallbackRandomSource;
        // Seeding comes before the adapter is built on this source, so nothing the adapter draws
        // can precede the seed.
        random->generator().setSeed(seed);
        adapter = new DefaultCryptoAdapter(false, nullptr, random);
        codec = new FlowSignatureCodec;
        listener = new FlowListener;
        instance = new RtmfpInstance(this, listener, adapter, codec);
        interfaceHandle = instance->addInterface(1);
    }
    // Drops this end's references in the reverse order of their creation, the instance first
    // because it was handed the other objects and this end as its callbacks.
    ~PairEnd() override
    {
        instance->release();
        listener->release();
        static_cast<RefObject*>(codec)->release();
        adapter->release();
        random->release();
    }

    uint32_t now() override { return *m_clock; }
    void postEvent(int32_t code, RefObject* object, uintptr_t) override { events.push_back({code, object}); }
    void interfaceWantsToSend(int32_t) override { wantsToSend = true; }
    void sendPacket(const uint8_t* bytes, uint32_t length, const sockaddr*, socklen_t, int32_t) override
    {
        // The bytes are copied because they cross only later, in PeerPair::run. The destination
        // address is ignored: with two ends, a datagram can only be for the other one.
        outbox.emplace_back(bytes, bytes + length);
        if (onSend)
            onSend(outbox.back());
    }
    void closed() override {}

    const sockaddr* address() const { return reinterpret_cast<const sockaddr*>(&self); }
    void receive(const uint8_t* bytes, uint32_t length, const PairEnd& from)
    {
        instance->receivePacket(bytes, length, from.address(), sizeof(sockaddr_in), interfaceHandle);
    }
    // Events, timers and the interface until nothing is left, at most
    // rounds times; whether anything was done.
    bool runOnce()
    {
        bool worked = false;
        if (instance->timeUntilNextTimer(false) == 0) {
            instance->serviceTimers();
            worked = true;
        }
        // The count is taken once, so events posted during delivery wait for the next call. With
        // two queued and one more posted meanwhile, two are delivered now.
        for (size_t pending = events.size(); pending > 0; --pending) {
            const auto event = events.front();
            events.pop_front();
            instance->deliverEvent(event.first, event.second);
            worked = true;
        }
        while (wantsToSend) {
            wantsToSend = instance->serviceInterface(interfaceHandle);
            worked = true;
        }
        return worked;
    }

    sockaddr_storage self = {};
    FallbackRandomSource* random;
    DefaultCryptoAdapter* adapter;
    FlowSignatureCodec* codec;
    FlowListener* listener;
    RtmfpInstance* instance;
    int32_t interfaceHandle;
    std::deque<std::pair<int32_t, RefObject*>> events;
    std::vector<std::vector<uint8_t>> outbox;
    // When set, sees each datagram as it is sent, before it crosses.
    std::function<void(const std::vector<uint8_t>&)> onSend;
    bool wantsToSend = false;

private:
    uint32_t* m_clock;
};

class PeerPair {
public:
    PeerPair() : initiator("10.0.0.1", 1, &clock), responder("10.0.0.2", 2, &clock) {}
    // Runs before the members are destroyed, so the flow is released while the initiator's
    // instance still exists. The flow is null if open was never called.
    ~PeerPair() { releaseIfSet(flow); }

    // Opens the session; false when it did not open within the time.
    bool open()
    {
        uint8_t* fingerprint = nullptr;
        uint32_t length = 0;
        // The flow names its peer by the fingerprint of the responder's own certificate.
        responder.adapter->fingerprintDiscriminator(&responder.adapter->ownCertificate(), &fingerprint, &length);
        const sockaddr* to[] = {responder.address()};
        flow = initiator.instance->openFlowWithDiscriminator(to, 1, 0, fingerprint, length, nullptr, 65536, 3, 0);
        clibFree(fingerprint);
        // At most 2000 steps of 5 ms, which is 10 seconds on the pair's clock.
        for (int step = 0; step < 2000 && !isOpen(); ++step)
            run(5);
        return isOpen();
    }
    bool isOpen() const
    {
        // Each end must hold a session under the other's address; one side alone does not count.
        return initiator.instance->sessionAt(*sessionAddress(responder)) &&
               responder.instance->sessionAt(*sessionAddress(initiator));
    }
    Session* initiatorSession() const { return initiator.instance->sessionAt(*sessionAddress(responder)); }

    // Moves the clock and lets both ends work, their datagrams crossing.
    void run(uint32_t milliseconds)
    {
        clock += milliseconds;
        // The clock stands still through the rounds; the cap ends a run whose ends never fall
        // quiet.
        for (int round = 0; round < 1000; ++round) {
            const bool initiatorWorked = initiator.runOnce();
            // The call stands left of the || here and below, so it is made even when work was
            // already done; swapped, short-circuiting would skip it.
            bool worked = responder.runOnce() || initiatorWorked;
            worked = cross(initiator, responder) || worked;
            worked = cross(responder, initiator) || worked;
            if (!worked)
                return;
        }
    }

    // Declared before the ends, so it has its value when their constructors receive its address.
    uint32_t clock = 1000000;
    PairEnd initiator;
    PairEnd responder;
    SendFlow* flow = nullptr;

private:
    static const SocketAddress* sessionAddress(const PairEnd& end)
    {
        // One object serves every call, so a result must be used before the next call overwrites
        // it.
        static SocketAddress address;
        address.setFromSockaddr(end.address());
        return &address;
    }
    static bool cross(PairEnd& from, PairEnd& to)
    {
        if (from.outbox.empty())
            return false;
        // Emptied before delivery; replies go to the receiver's own outbox and cross on its turn.
        auto datagrams = std::move(from.outbox);
        from.outbox.clear();
        for (const auto& datagram : datagrams)
            to.receive(datagram.data(), uint32_t(datagram.size()), from);
        return true;
    }
};

} // namespace peerpair
