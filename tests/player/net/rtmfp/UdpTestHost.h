#pragma once

// The library on real UDP sockets of the loopback, for the tests: each
// peer has a socket bound to 127.0.0.1 or [::1] at port 0 behind a wrapper
// that loses, duplicates and reorders what it sends from a seeded
// generator, the wall clock, and a loop that waits on both sockets no
// longer than the instances' timers allow, as a network thread does.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "platform/ios/system/PlatformUdpSocket.h"
#include "player/net/rtmfp/DefaultCryptoAdapter.h"
#include "player/net/rtmfp/FlowSignatureCodec.h"
#include "player/net/rtmfp/PlatformCallbacks.h"
#include "player/net/rtmfp/RtmfpInstance.h"
#include "player/net/rtmfp/base/FallbackRandomSource.h"
#include "tests/player/net/rtmfp/InstanceFixture.h"

namespace coreplayer::rtmfp {

// A UDP socket whose sends pass through seeded faults. A reordered
// datagram is held back and goes after the next one (or when the loop
// flushes it).
class FaultyUdpSocket {
public:
    explicit FaultyUdpSocket(uint32_t seed) : m_random(seed) {}

    // Bound to the family's loopback address at a port of the system's
    // choosing; false when the family has no loopback here.
    bool open(int32_t family);
    void setFaults(const LinkFaults& faults) { m_faults = faults; }
    int32_t sendTo(const uint8_t* bytes, uint32_t length, const sockaddr* address, socklen_t addressLength);
    void flushHeld();
    vyr::PlatformUdpSocket& socket() { return m_socket; }
    const vyr::PlatformSocketAddress& localAddress() const { return m_local; }

    uint64_t sent = 0;
    uint64_t dropped = 0;
    uint64_t failures = 0;

private:
    bool chance(uint32_t perMille) { return perMille && m_random() % 1000 < perMille; }
    void sendNow(const std::vector<uint8_t>& bytes, const vyr::PlatformSocketAddress& to);

    vyr::PlatformUdpSocket m_socket;
    vyr::PlatformSocketAddress m_local;
    std::mt19937 m_random;
    LinkFaults m_faults;
    bool m_holding = false;
    std::vector<uint8_t> m_held;
    vyr::PlatformSocketAddress m_heldTo;
};

class UdpPeer : public PlatformCallbacks {
public:
    UdpPeer(uint32_t seed, int32_t family);
    ~UdpPeer() override;

    bool isOpen() const { return m_open; }
    uint32_t now() override;
    void postEvent(int32_t code, RefObject* object, uintptr_t) override { m_events.push_back({code, object}); }
    void interfaceWantsToSend(int32_t) override { m_wantsToSend = true; }
    void sendPacket(const uint8_t* bytes, uint32_t length, const sockaddr* address, socklen_t addressLength,
                    int32_t kind) override;
    void closed() override {}

    // Reads what waits on the socket, then events, timers and the
    // interface; whether anything was done.
    bool runOnce();
    uint32_t wait() { return m_instance->timeUntilNextTimer(false); }
    int fd() { return m_socket.socket().fd(); }
    SendFlow* openFlowTo(const UdpPeer& other, uint32_t sendBufferLimit);
    // The open session with the other peer's socket.
    Session* sessionWith(const UdpPeer& other) const;
    Bytes fingerprint() const;

    FaultyUdpSocket m_socket;
    FallbackRandomSource* m_random;
    DefaultCryptoAdapter* m_adapter;
    FlowSignatureCodec* m_codec;
    RecordingListener* m_listener;
    RtmfpInstance* m_instance;
    int32_t m_interfaceHandle = -1;

private:
    std::deque<std::pair<int32_t, RefObject*>> m_events;
    bool m_wantsToSend = false;
    bool m_open = false;
};

// Runs both peers until the condition holds or the wall-clock limit (ms)
// passes; whether it held.
bool runUdpPeers(UdpPeer& a, UdpPeer& b, const std::function<bool()>& done, uint32_t limit);

} // namespace coreplayer::rtmfp
