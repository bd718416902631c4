#pragma once

// The client side of a UDP relay on a TURN server: it allocates the relay,
// keeps it refreshed, asks the server to let each peer's traffic through,
// wraps outgoing datagrams in Send indications and unwraps Data
// indications. It never touches the network: the host owns the socket and
// hands it every datagram that arrives there; the client sends through the
// host's callbacks. It runs on the library's thread, on the instance's
// timers.

#include <sys/socket.h>

#include <cstdint>

#include "player/net/rtmfp/base/ByteBuffer.h"
#include "player/net/rtmfp/base/SlotList.h"
#include "player/net/rtmfp/base/SocketAddress.h"

namespace coreplayer::rtmfp {

class RtmfpInstance;
class Timer;
class TurnClient;

// The host's side. Each call gets the client and the user data it was made
// with first.
class TurnClientCallbacks {
public:
    virtual ~TurnClientCallbacks() = default;

    // The relay allocation exists.
    virtual void allocated(TurnClient* client, uintptr_t userData) = 0;
    // No answer came in time; the client has reset itself.
    virtual void allocationFailed(TurnClient* client, uintptr_t userData) = 0;
    // A datagram for the library, relayed (from the peer a Data indication
    // names) or straight from a peer; the handle and extra are what the
    // host gave receive. By default it goes to the instance.
    virtual void datagramArrived(TurnClient* client, uintptr_t userData, const uint8_t* bytes, uint32_t length,
                                 const sockaddr* source, socklen_t sourceLength, int32_t interfaceHandle,
                                 uintptr_t extra);
    virtual void sendToServer(TurnClient* client, uintptr_t userData, const uint8_t* bytes, uint32_t length,
                              const sockaddr* server, socklen_t serverLength) = 0;
};

class TurnClient : public RefObject {
public:
    static constexpr uint32_t kMagicCookie = 0x2112A442;
    static constexpr uint32_t kHeaderLength = 20;
    static constexpr uint32_t kMaxMessageLength = 65532;
    static constexpr uint32_t kMaxSoftwareLength = 1024;
    static constexpr uint32_t kRequestPeriod = 5000;
    static constexpr uint32_t kResponseTimeout = 39000;
    static constexpr uint32_t kLifetimeCap = 3600;
    // A permission lives 300 s on the server; it is asked again before then.
    static constexpr uint32_t kPermissionRefresh = 240000;
    static constexpr uint32_t kPermissionLifetime = 300000;

    enum MessageType : uint16_t {
        kAllocateRequest = 0x0003,
        kRefreshRequest = 0x0004,
        kCreatePermissionRequest = 0x0008,
        kSendIndication = 0x0016,
        kDataIndication = 0x0017,
        kAllocateSuccess = 0x0103,
        kRefreshSuccess = 0x0104,
    };
    enum Attribute : uint16_t {
        kErrorCode = 0x0009,
        kLifetime = 0x000D,
        kXorPeerAddress = 0x0012,
        kData = 0x0013,
        kXorRelayedAddress = 0x0016,
        kRequestedAddressFamily = 0x0017,
        kRequestedTransport = 0x0019,
        kSoftware = 0x8022,
    };

    // Both must be present: a client without them is never used, so their
    // absence stops the process. The instance is retained; the callbacks
    // are borrowed and must outlive the client.
    TurnClient(RtmfpInstance* instance, TurnClientCallbacks* callbacks, uintptr_t userData);
    ~TurnClient() override;

    // No text clears it; one over 1024 bytes is refused and leaves none.
    bool setSoftware(const char* text);
    // Resets, then with a server starts requesting an allocation at once
    // and every 5 s. Refused when closed, for a family other than 2 or 30,
    // or a server address of no supported family.
    bool start(const sockaddr* server, int32_t family);
    // A datagram to the peer through the relay: only while allocated and
    // for a datagram that fits a Send indication.
    bool send(const uint8_t* bytes, uint32_t length, const sockaddr* peer);
    // Every datagram that arrived on the relay socket.
    void receive(const uint8_t* bytes, uint32_t length, const sockaddr* source, socklen_t sourceLength,
                 int32_t interfaceHandle, uintptr_t extra);
    // The relayed address (16 bytes for IPv4, 28 for IPv6) while allocated.
    bool relayedAddress(sockaddr* buffer, socklen_t* length) const;
    // Releases the allocation; a closed client never starts again.
    void close();

    RtmfpInstance* instance() const { return m_instance; }
    bool isAllocated() const { return m_flags & kAllocated; }
    bool isClosed() const { return m_flags & kClosed; }
    int32_t family() const { return m_family; }

private:
    enum Flags : uint8_t { kClosed = 0x01, kAllocated = 0x02 };
    struct Parsed;

    void reset();
    void cancelTimers();
    static void onRequestTimer(Timer* timer, uint32_t now, RefObject* context);
    static void onResponseTimer(Timer* timer, uint32_t now, RefObject* context);
    void sendRequest();
    void receiveFromServer(const uint8_t* bytes, uint32_t length, const sockaddr* source, int32_t interfaceHandle,
                           uintptr_t extra);
    bool fromServer(const sockaddr* source) const;
    // Asks for the peer's permission when it has none or it is due again.
    void permit(const sockaddr* peer);

    // A message is built in the one message buffer: the header with the
    // next transaction id, then attributes, then its length at sending.
    void beginMessage(uint16_t type);
    // False when the attribute would pass the largest message.
    bool appendAttribute(uint16_t type, const uint8_t* value, uint32_t length);
    bool appendXorAddress(uint16_t type, const sockaddr* address);
    void sendMessage();

    RtmfpInstance* m_instance;
    TurnClientCallbacks* m_callbacks;
    uintptr_t m_userData;
    int32_t m_family = SocketAddress::kFamilyIPv4;
    SocketAddress* m_server = nullptr;
    SocketAddress* m_relayed = nullptr;
    Timer* m_requestTimer = nullptr;
    Timer* m_responseTimer = nullptr;
    uint64_t m_transaction = 0;
    ByteBuffer* m_software = nullptr;
    ByteBuffer* m_message = nullptr;
    // The peers asked for, with the time each was last asked.
    SlotList m_permissions;
    uint8_t m_flags = 0;
};

} // namespace coreplayer::rtmfp
