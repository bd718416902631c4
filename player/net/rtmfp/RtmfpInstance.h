#pragma once

// The root of the peer-to-peer library and its whole face towards the host
// whose network thread runs it: the local interfaces, the session table
// (whose slot handles are the local session ids, 2 and up; 0 names the
// start-up session), the maps that find sessions by tag, address and
// discriminator, the flows that wait for a session, every timer of the
// library, and the one packet buffer all sessions share. Nothing inside
// locks; everything runs on the host's thread.

#include <sys/socket.h>

#include <cstdint>

#include "player/net/rtmfp/PacketBuffer.h"
#include "player/net/rtmfp/base/ByteBuffer.h"
#include "player/net/rtmfp/base/KeyComparator.h"
#include "player/net/rtmfp/base/KeyedMap.h"
#include "player/net/rtmfp/base/SlotList.h"
#include "player/net/rtmfp/base/SocketAddress.h"
#include "player/net/rtmfp/base/SortedTimerList.h"
#include "player/net/rtmfp/base/Timer.h"

namespace coreplayer::rtmfp {

class CryptoAdapter;
class FlowListener;
class KeyingRequest;
class LocalInterface;
class PacketEndpoint;
class RecvFlow;
class PlatformCallbacks;
class SendFlow;
class Session;
class SessionCrypto;
class SignatureCodec;
class StartupSession;

// The events the library posts to its host and takes back.
enum InstanceEvent : int32_t {
    kEventDropHold = 0,
    kEventBuildInitiatorKeying = 1,
    kEventStartInitiatorKeying = 2,
    kEventComputeResponderKeying = 3,
    kEventCreateResponderSession = 4,
    kEventSignResponderKeying = 5,
    kEventSendResponderKeying = 6,
    kEventVerifyResponderKeying = 7,
    kEventOpenInitiatorSession = 8,
    kEventRebuildInitiatorKeying = 9,
    kEventAdoptRebuiltKeying = 10,
    kEventFlowWritable = 11,
    kEventRecvFlowDelivery = 12,
    kEventClosed = 13,
    kEventAddressChanged = 14,
};

// The instance's own settings beside the sessions' limits.
struct InstanceLimits {
    static constexpr uint32_t kDefaultNoAckLimit = 120000;
    static constexpr uint32_t kDefaultIdleClose = 300000;
    static constexpr uint32_t kDefaultNearClose = 90000;
    static constexpr uint32_t kDefaultKeepalive = 3600000;

    uint32_t noAckLimit = kDefaultNoAckLimit;
    uint32_t idleClose = kDefaultIdleClose;
    uint32_t nearClose = kDefaultNearClose;
    uint32_t keepalive = kDefaultKeepalive;
    // A far end could otherwise open receive flows without end and fill
    // each window: past either bound of one session a flow is refused.
    uint32_t maxRecvFlows = 1024;
    uint64_t maxRecvBufferedBytes = 256ull << 20;
};

class RtmfpInstance : public RefObject {
public:
    static constexpr uint32_t kCookieSecretLength = 64;
    static constexpr uint32_t kCookieTagLength = 32;
    static constexpr uint32_t kTagLength = 16;
    static constexpr uint32_t kIdlePeriod = 3600000;
    static constexpr uint32_t kMaxTimerWait = 5000;
    static constexpr uint32_t kMaxSignatureLength = 512;

    // Every interface is required; a missing one, or secrets that cannot be
    // drawn, stop the process: an instance without them is never used.
    RtmfpInstance(PlatformCallbacks* platform, FlowListener* defaultListener, CryptoAdapter* crypto,
                  SignatureCodec* signatureCodec);
    ~RtmfpInstance() override;

    // The host loop.
    uint32_t timeUntilNextTimer(bool notify);
    void serviceTimers();
    void receivePacket(const uint8_t* bytes, uint32_t length, const sockaddr* address, socklen_t addressLength,
                       int32_t interfaceHandle);
    // Whether sessions stay queued on the interface.
    bool serviceInterface(int32_t interfaceHandle);
    void deliverEvent(int32_t code, RefObject* object);
    void close();

    PlatformCallbacks* platform() const { return m_platform; }
    CryptoAdapter* crypto() const { return m_crypto; }
    SignatureCodec* signatureCodec() const { return m_signatureCodec; }
    FlowListener* defaultListener() const { return m_defaultListener; }
    StartupSession* startupSession() const { return m_startup; }
    bool isClosing() const { return m_closing; }
    uint64_t seconds() const { return m_seconds; }
    uint32_t now() const;
    const uint8_t* cookieSecret() const { return m_cookieSecret; }
    const uint8_t* cookieTag() const { return m_cookieTag; }

    // Timers: the result is held by the timer list; null without a
    // callback.
    Timer* addTimer(uint32_t delay, uint32_t period, CallbackTimer::Callback callback, RefObject* context,
                    bool ownsContext);
    TimerQueue* timers() { return &m_timers; }

    // Interfaces and their send queues.
    int32_t addInterface(int32_t kind);
    bool hasInterface(int32_t handle) const;
    int32_t interfaceKind(int32_t handle) const;
    // Every interface handle in order of creation, through visit.
    template <typename Visit>
    void forEachInterface(Visit visit) const
    {
        for (int32_t handle = m_interfaces.next(0); handle > 0; handle = m_interfaces.next(handle))
            visit(handle);
    }
    bool queueSession(PacketEndpoint* endpoint, int32_t priority, int32_t interfaceHandle);
    void unqueueEverywhere(PacketEndpoint* endpoint);

    // The session table.
    Session* newSession();
    void removeSession(uint32_t id);
    Session* session(uint32_t id) const;
    int32_t sessionCount() const { return m_sessions.count(); }
    // The sessions in table order, retained by the list: its user may
    // close and remove them meanwhile.
    bool copySessions(SlotList* into) const { return into->appendAll(&m_sessions); }

    // Initiator tags.
    bool makeInitiatorTag(Session* session, ByteBuffer* tag);
    Session* sessionByTag(const uint8_t* tag, uint32_t length) const;
    void removeTag(const ByteBuffer* tag, const Session* session);
    // The first session opening towards the address (by its candidates).
    Session* openingSessionTowards(const SocketAddress& address) const;

    // Open sessions by far address and by discriminator; sessions opening
    // towards a discriminator.
    bool addAddress(const SocketAddress& address, Session* session);
    void removeAddress(const SocketAddress& address, const Session* session);
    Session* sessionAt(const SocketAddress& address) const;
    bool addToDiscriminator(const ByteBuffer* discriminator, Session* session);
    void removeFromDiscriminator(const ByteBuffer* discriminator, Session* session);
    Session* firstSessionOf(const ByteBuffer* discriminator) const;
    bool addOpening(const ByteBuffer* discriminator, Session* session);
    Session* openingSessionOf(const ByteBuffer* discriminator) const;
    void removeOpening(const ByteBuffer* discriminator, const Session* session);
    // With a discriminator, its first open session; else the first address
    // of the list that has one.
    Session* findSession(const ByteBuffer* discriminator, const SlotList* addresses) const;

    // Flows waiting for a session.
    void addOpeningFlow(SendFlow* flow);
    void removeOpeningFlow(SendFlow* flow);
    void sessionOpened(Session* session, Session* replaced, const ByteBuffer* discriminator,
                       const SocketAddress* farAddress);
    void sessionFailed(Session* session);
    void pingAllOpenSessions();

    // Flows: null on refusal (closing, no addresses with a count, a
    // signature that cannot be encoded or is over 512 bytes).
    SendFlow* openFlowWithDiscriminator(const sockaddr* const* addresses, uint32_t count, uint32_t addressStagger,
                                        const uint8_t* discriminator, uint32_t discriminatorLength,
                                        const RefObject* signature, uint32_t sendBufferLimit, int32_t priority,
                                        uintptr_t userContext);

    // A flow on an open session (none to open or find), with the same
    // refusals; with a receive flow of that session it is that flow's
    // return flow.
    SendFlow* openFlowOnSession(Session* session, const RefObject* signature, uint32_t sendBufferLimit,
                                int32_t priority, uintptr_t userContext, const RecvFlow* returnFor = nullptr);

    // Session limits copied into new sessions; 0 restores the default.
    void setNoAckLimit(uint32_t milliseconds);
    void setKeepalivePeriod(uint32_t milliseconds);
    // The per-session bounds on receive flows and their buffered bytes; 0
    // restores the default.
    void setReceiveLimits(uint32_t flows, uint64_t bufferedBytes);
    const InstanceLimits& limits() const { return m_limits; }

    // Sessions with an open sent or received time-critical window.
    void countTimeCriticalWindow(bool sent, bool opened);
    int32_t timeCriticalSenders() const { return m_timeCriticalSenders; }
    int32_t timeCriticalReceivers() const { return m_timeCriticalReceivers; }
    // Where a receive flow puts together a message of several fragments.
    ByteBuffer& reassemblyBuffer() { return m_reassembly; }

    // Posts to the host; with hold, the object is kept alive until event 0
    // names it.
    void postEvent(int32_t code, RefObject* object, bool hold, uintptr_t data = 0);
    int32_t heldCount() const { return m_held.count(); }

    // The packet being built or read, and the datagram made from it.
    PacketBuffer& packet() { return m_packet; }
    void beginPacket(uint32_t limit, bool startup) { m_packet.beginPacket(limit, startup); }
    // Header, encryption and the scrambled id; false when not building or
    // the encryption failed (nothing to send then).
    bool finishPacket(SessionCrypto* key, uint32_t farSessionId);
    // The echo of the packet being built (its flag set).
    void setTimestampEcho(uint16_t echo);
    // The datagram finishPacket made, to the address on the interface.
    void sendPacket(const SocketAddress& address, int32_t interfaceHandle);
    uint32_t lastSendTime() const { return m_lastSendTime; }

    // 27.141's responder side: in RtmfpInstanceResponder.cpp.
    bool makeCookie(const SocketAddress& farAddress, uint32_t age, ByteBuffer* cookie);
    bool isStaleOwnCookie(const uint8_t* cookie, uint32_t length) const;
    bool onInitiatorHello(const uint8_t* discriminator, uint32_t discriminatorLength, const uint8_t* tag,
                          uint32_t tagLength, const SocketAddress& farAddress, int32_t interfaceHandle,
                          bool forwarded);
    bool onInitiatorKeying(const uint8_t* chunk, uint32_t chunkLength, const SocketAddress& farAddress,
                           int32_t interfaceHandle);
    bool onResponderHello(const uint8_t* payload, uint32_t length, const SocketAddress& farAddress,
                          int32_t interfaceHandle);
    bool onRedirect(const uint8_t* payload, uint32_t length, const SocketAddress& farAddress);

    // The introducer's seam, with Session::queueChunk for a raw chunk on
    // a session: one start-up chunk, alone in its packet under the start-up
    // key, to an address on an interface (-1 for every interface). A
    // rendezvous peer sends its redirects this way.
    bool sendStartupChunk(uint8_t type, const uint8_t* payload, uint32_t length, const SocketAddress& address,
                          int32_t interfaceHandle);

    // The close check: event 13 once closing and nothing is left.
    void checkClosed();

private:
    static void tickSeconds(Timer* timer, uint32_t now, RefObject* context);
    static void checkIdle(Timer* timer, uint32_t now, RefObject* context);
    void computeResponderKeying(KeyingRequest* request);
    void createResponderSession(KeyingRequest* request);
    void dropHold(RefObject* object);
    void notifyTimers();

    class TimerHost : public SortedTimerList {
    public:
        explicit TimerHost(RtmfpInstance* owner) : m_owner(owner) {}
        uint32_t now() const override;
        void changed() override { m_owner->notifyTimers(); }

    private:
        RtmfpInstance* m_owner;
    };

    PlatformCallbacks* m_platform;
    FlowListener* m_defaultListener;
    CryptoAdapter* m_crypto;
    SignatureCodec* m_signatureCodec;
    ByteBufferKeyComparator m_bufferOrder;
    SocketAddressKeyComparator m_addressOrder;
    SlotList m_interfaces;
    SlotList m_sessions;
    KeyedMap m_tags;
    KeyedMap m_openingByDiscriminator;
    SortedSet m_openingFlows;
    KeyedMap m_addresses;
    KeyedMap m_discriminators;
    TimerHost m_timers;
    SlotList m_held;
    StartupSession* m_startup = nullptr;
    uint8_t m_cookieSecret[kCookieSecretLength] = {};
    uint8_t m_cookieTag[kCookieTagLength] = {};
    uint64_t m_seconds = 0;
    PacketBuffer m_packet;
    uint8_t m_output[PacketBuffer::kCapacity] = {};
    uint32_t m_outputLength = 0;
    uint16_t m_echoToSend = 0;
    uint32_t m_lastSendTime = 0;
    Timer* m_idleTimer = nullptr;
    InstanceLimits m_limits;
    int32_t m_timeCriticalSenders = 0;
    int32_t m_timeCriticalReceivers = 0;
    ByteBuffer m_reassembly;
    bool m_notify = false;
    uint32_t m_reportedFirstTimer = 0;
    bool m_closing = false;
    bool m_closeReported = false;
};

} // namespace coreplayer::rtmfp
