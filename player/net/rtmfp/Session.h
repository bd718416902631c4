#pragma once

// One association with a far end: its start-up as initiator or responder
// (hellos to candidate addresses, keying, the hand-over to an open
// session), the header of every packet it sends (timestamps, echo, mode),
// the round-trip estimate, keepalive, the idle close, the close handshake
// with its linger, and the check that a far end really moved before its
// new address is used. Its local id is its handle in the instance's table.

#include <cstdint>

#include "player/net/rtmfp/ChunkCodec.h"
#include "player/net/rtmfp/PacketBuffer.h"
#include "player/net/rtmfp/PacketEndpoint.h"
#include "player/net/rtmfp/StartupWork.h"
#include "player/net/rtmfp/base/ByteBuffer.h"
#include "player/net/rtmfp/base/KeyedMap.h"
#include "player/net/rtmfp/base/SlotList.h"
#include "player/net/rtmfp/base/SocketAddress.h"

namespace coreplayer::rtmfp {

class Certificate;
class RecvFlow;
class RtmfpInstance;
class SendFlow;
class SendFragment;
class SessionCrypto;
class Timer;

class Session : public PacketEndpoint {
public:
    enum State : int32_t {
        kNew = -1,
        kHelloSent = 1,
        kKeyingSent = 2,
        kOpen = 3,
        kAborted = 4,
        kNearClose = 5,
        kFarCloseLinger = 6,
        kClosed = 7,
    };
    enum Flags : uint32_t {
        kKeyed = 0x1,
        kRttMeasured = 0x2,
        kInitiator = 0x4,
        kClosing = 0x8,
        kTornDown = 0x10,
        kFarAddressKnown = 0x20,
        kKeepaliveOutstanding = 0x40,
        kRetransmissionRunning = 0x80,
        kAckUrgent = 0x100,
        kAckPending = 0x200,
        kOneBeyondWindow = 0x400,
        kCookieChangeAllowed = 0x800,
        kMatchedByDiscriminator = 0x1000,
    };
    enum CloseReason : int32_t { kClosePolitely = 0, kFarAsked = 1, kAbort = 2, kFarAcknowledged = 3 };

    static constexpr uint32_t kMaxCandidates = 24;
    static constexpr uint32_t kMaxUndecryptable = 12;
    static constexpr uint32_t kStartupGiveUp = 95000;
    static constexpr uint32_t kResendStep = 1500;
    static constexpr uint32_t kRepeatPeriod = 5000;
    static constexpr uint32_t kFarCloseDuration = 19000;
    static constexpr uint32_t kEchoLifetime = 32000;
    static constexpr uint32_t kMaxRttSample = 32766;
    static constexpr uint64_t kMobilityNonceAge = 132;
    static constexpr uint32_t kMinimumWindow = 3072;
    static constexpr uint32_t kTimeoutWindow = 1024;

    // Its id comes from the instance's table.
    explicit Session(RtmfpInstance* instance);
    ~Session() override;

    int32_t emit(int32_t interfaceHandle, int32_t priority) override;
    SessionCrypto* keyContext() override;
    void stampHeader() override;
    void onPacket(const SocketAddress& from, int32_t interfaceHandle) override;
    void onUndecryptable(const SocketAddress& from, int32_t interfaceHandle, const uint8_t* bytes,
                         uint32_t length) override;

    RtmfpInstance* instance() const { return m_instance; }
    int32_t state() const { return m_state; }
    bool isOpen() const { return m_state == kOpen; }
    uint32_t id() const { return m_id; }
    uint32_t farSessionId() const { return m_farSessionId; }
    const SocketAddress& farAddress() const { return m_farAddress; }
    int32_t interfaceHandle() const { return m_interface; }
    uint32_t flags() const { return m_flags; }
    bool isInitiator() const { return m_flags & kInitiator; }
    const ByteBuffer* farDiscriminator() const { return m_farDiscriminator; }
    const Certificate* farCertificate() const { return m_farCertificate.get(); }
    SessionCrypto* crypto() const { return m_crypto; }
    const ByteBuffer* tag() const { return m_tag; }
    uint32_t candidateCount() const { return uint32_t(m_candidates.count()); }
    bool hasCandidate(const SocketAddress& address) const;
    int32_t userCount() const { return m_users; }
    uint32_t lastSendTime() const { return m_lastSendTime; }
    // This session's own limits, in place of the instance's it started
    // with; 0 restores those.
    void setKeepalivePeriod(uint32_t milliseconds);
    void setNoAckLimit(uint32_t milliseconds);
    uint32_t keepalivePeriod() const { return m_keepalive; }
    uint32_t noAckLimit() const { return m_noAckLimit; }
    // Round trip, in milliseconds.
    uint32_t srtt() const { return m_srtt; }
    uint32_t rttvar() const { return m_rttvar; }
    uint32_t rto() const { return m_rto; }
    uint32_t erto() const { return m_erto; }
    uint64_t congestionWindow() const { return m_window; }
    uint64_t slowStartThreshold() const { return m_threshold; }

    // Start-up as initiator: only from state -1; with a discriminator or
    // none.
    bool startAsInitiator(const uint8_t* discriminator, uint32_t length);
    // In state 1; hellos go to it after the delay, then 1500, 3000 ...
    // ms apart. An address already held is ignored.
    bool addCandidate(const SocketAddress& address, uint32_t delay);
    // Whether the session is starting towards the address.
    bool matchesAddress(const SocketAddress& address) const;
    bool onResponderHello(const ResponderHello& hello, const SocketAddress& from, int32_t interfaceHandle);
    bool onRedirect(const Redirect& redirect, const SocketAddress& from);
    bool onCookieChange(const CookieChange& change);
    bool onResponderKeying(const ResponderKeying& keying, const uint8_t* payload, uint32_t length);
    // The instance's event steps.
    void buildInitiatorKeying(ResponderHelloWork* work);
    void startInitiatorKeying(ResponderHelloWork* work);
    void rebuildInitiatorKeying(CookieChangeWork* work);
    void adoptRebuiltKeying(CookieChangeWork* work);
    void verifyResponderKeying(ResponderKeyingWork* work);
    void openAsInitiator(ResponderKeyingWork* work);
    // Responder: from state -1 with an accepted keying; open at once.
    bool setUpAsResponder(KeyingRequest* request);
    void signResponderKeying(KeyingRequest* request);
    void sendResponderKeying(KeyingRequest* request);
    // A repeat of the keying this responder session opened with: the same
    // initiator session id, component and certificate.
    bool recognisesRepeat(uint32_t initiatorSessionId, const ByteView& component,
                          const Certificate* certificate) const;
    void resendResponderKeying();
    const ByteBuffer* pendingKeying() const { return m_pendingKeying; }

    void close(int32_t reason);
    void addUser();
    void dropUser();
    void setFarAddress(const SocketAddress& address);
    void setInterface(int32_t interfaceHandle);
    // An empty ping now (keepalive, or the host's request).
    void sendPing();
    // Event 14: the far address moved.
    void tellFlowsAddressChanged();
    // A chunk of this session's own packets, queued on the start-up
    // session's queue (alone in its packet), to the far address unless one
    // is given.
    bool queueChunk(uint8_t type, const uint8_t* payload, uint32_t length, const SocketAddress* to = nullptr,
                    int32_t interfaceHandle = -2);

    // Transmission (SessionTransmission.cpp).
    static constexpr uint32_t kAckDelay = 200;
    static constexpr uint32_t kTimeCriticalWindow = 800;
    static constexpr uint32_t kMaxBurst = 5;
    static constexpr uint64_t kLargeFlight = 67201;
    // The flow's id in the send-flow map.
    uint64_t addSendFlow(SendFlow* flow);
    void removeSendFlow(SendFlow* flow);
    void removeRecvFlow(RecvFlow* flow);
    RecvFlow* recvFlow(uint64_t flowId) const;
    int32_t recvFlowCount() const { return m_recvFlows.count(); }
    void flowReady(SendFlow* flow, int32_t priority);
    void scheduleAcknowledgement(RecvFlow* flow, bool urgent);
    void addInFlight(SendFragment* fragment);
    void removeInFlight(SendFragment* fragment);
    uint64_t inFlightWeight() const { return m_inFlightWeight; }
    uint64_t dataPacketCounter() const { return m_dataPacketCounter; }
    bool followsLastWritten(const SendFlow* flow, uint64_t sequence) const;
    void noteWritten(const SendFlow* flow, uint64_t sequence);
    void recordTimeCriticalSend();
    // Whether the session's receive flows may buffer that many bytes more.
    bool mayBuffer(uint32_t length) const;
    void adjustBuffered(int64_t delta) { m_recvBuffered = uint64_t(int64_t(m_recvBuffered) + delta); }
    uint64_t recvBufferedBytes() const { return m_recvBuffered; }
    // A TCR seen within the time-critical window makes the session yield
    // as when a time-critical flow of its own instance is open.
    bool isHindered() const;
    void armRetransmission();
    // The window update after acknowledgements, with or without a loss,
    // from the weight in flight before them.
    void updateWindow(bool lost, uint64_t weightBefore);
    int32_t sendFlowCount() const { return m_sendFlows.count(); }
    // Sets the window and threshold the next update starts from.
    void setWindowForTest(uint64_t window, uint64_t threshold)
    {
        m_window = window;
        m_threshold = threshold;
    }

private:
    friend class RtmfpInstance;

    void assignId(uint32_t id) { m_id = id; }
    void takeRttSample(uint16_t echo, uint32_t now);
    bool handleChunk(const PacketBuffer::Chunk& chunk, const SocketAddress& from, int32_t interfaceHandle,
                     UserData* previousData, bool* heldData, bool* heldAcknowledgements, uint64_t* highest);
    void handlePingReply(const uint8_t* payload, uint32_t length, const SocketAddress& from,
                         int32_t interfaceHandle);
    void checkMobility(const SocketAddress& from, int32_t interfaceHandle);
    bool mobilityDigest(uint64_t nonce, const SocketAddress& address, uint8_t* digest) const;
    void becomeOpen();
    void replayUndecryptable();
    void tearDown();
    void finalCleanUp();
    void startTimer(Timer** slot, uint32_t delay, uint32_t period, void (*callback)(Timer*, uint32_t, RefObject*));
    void stopTimer(Timer** slot);
    void retransmissionTimeout();
    bool writeAcknowledgements();
    int32_t writeData(int32_t priority);
    void processAcknowledgements(uint64_t highest, uint64_t weightBefore);
    void registerQueues();
    bool handleUserData(const UserData& data, const SocketAddress& from);
    bool handleAcknowledgement(const PacketBuffer::Chunk& chunk, uint64_t* highest);
    RecvFlow* openRecvFlow(const UserData& data);
    void loseAllInFlight();
    void noteReceivedFlags(uint8_t flags, uint32_t now);
    bool sendsTimeCriticalReverse() const;
    void closeWindowIfDue(bool sent, uint32_t now);
    void closeFlows();
    static void onAckDelay(Timer* timer, uint32_t now, RefObject* context);
    static void onSentWindowEnd(Timer* timer, uint32_t now, RefObject* context);
    static void onReceivedWindowEnd(Timer* timer, uint32_t now, RefObject* context);
    void startKeepalive();
    void startIdleTimer();
    void dropDiscriminator();

    static void onGiveUp(Timer* timer, uint32_t now, RefObject* context);
    static void onKeepalive(Timer* timer, uint32_t now, RefObject* context);
    static void onIdle(Timer* timer, uint32_t now, RefObject* context);
    static void onRetransmission(Timer* timer, uint32_t now, RefObject* context);
    static void onNearCloseRepeat(Timer* timer, uint32_t now, RefObject* context);
    static void onLingerEnd(Timer* timer, uint32_t now, RefObject* context);
    static void onHelloRepeat(Timer* timer, uint32_t now, RefObject* context);
    static void onKeyingRepeat(Timer* timer, uint32_t now, RefObject* context);

    RtmfpInstance* m_instance;
    int32_t m_state = kNew;
    uint32_t m_id = 0;
    uint32_t m_farSessionId = 0;
    SocketAddress m_farAddress;
    int32_t m_interface = -1;
    uint32_t m_noAckLimit;
    uint32_t m_idleClose;
    uint32_t m_nearClose;
    uint32_t m_keepalive;
    uint32_t m_rto = 3000;
    uint32_t m_erto = 3000;
    uint32_t m_rttvar = 0;
    uint32_t m_srtt = 200;
    uint64_t m_window = kMinimumWindow;
    uint64_t m_threshold = 0x3FFFFFFF;
    uint64_t m_acknowledgedBytes = 0;
    uint32_t m_burst = 0;
    uint32_t m_lastSendTime;
    uint32_t m_lastTimestampSent = 0xFFFFFFFF;
    uint32_t m_lastEchoSent = 0;
    uint64_t m_lastMobilitySecond = 0;
    uint64_t m_lastMobilityNonce = 0;
    uint32_t m_timestampReceiveTime = 0;
    uint32_t m_lastTimestampReceived = 0;
    bool m_timestampReceived = false;
    uint32_t m_lastEchoProcessed = 0xFFFFFFFF;
    int32_t m_users = 0;
    uint32_t m_flags = kCookieChangeAllowed;
    uint32_t m_firstUnacknowledgedTime = 0;
    uint32_t m_retransmissionDeadline = 0;
    uint32_t m_nearCloseStart = 0;

    ByteBuffer* m_tag = nullptr;
    ByteBuffer* m_farDiscriminator = nullptr;
    bool m_openingIndexed = false;
    bool m_discriminatorIndexed = false;
    SlotList m_candidates;
    ByteBuffer* m_pendingKeying = nullptr;
    ByteBuffer* m_nearComponent = nullptr;
    ByteBuffer* m_farComponent = nullptr;
    ByteBuffer* m_responderKeying = nullptr;
    uint32_t m_initiatorSessionId = 0;
    CertificateHold m_farCertificate;
    SessionCrypto* m_crypto = nullptr;
    bool m_verified = false;
    SlotList m_undecryptable;

    IntKeyMap m_sendFlows;
    IntKeyMap m_recvFlows;
    uint64_t m_nextSendFlowId = 1;
    SlotList m_ackList;
    SlotList m_inFlight;
    uint64_t m_inFlightWeight = 0;
    SlotList m_queues[8];
    uint64_t m_dataPacketCounter = 0;
    uint64_t m_recvBuffered = 0;
    uint32_t m_lastAckTime = 0;
    uint32_t m_lastSentTimeCritical = 0;
    uint32_t m_lastReceivedTimeCritical = 0;
    uint32_t m_lastTcr = 0;
    bool m_sentWindowOpen = false;
    bool m_tcrSeen = false;
    bool m_receivedWindowOpen = false;
    bool m_dataAwaitingAck = false;
    const SendFlow* m_lastWrittenFlow = nullptr;
    uint64_t m_lastWrittenSequence = 0;
    Timer* m_ackTimer = nullptr;
    Timer* m_sentWindowTimer = nullptr;
    Timer* m_receivedWindowTimer = nullptr;
    Timer* m_giveUpTimer = nullptr;
    Timer* m_keepaliveTimer = nullptr;
    Timer* m_idleTimer = nullptr;
    Timer* m_retransmissionTimer = nullptr;
    Timer* m_closeTimer = nullptr;
    Timer* m_lingerTimer = nullptr;
};

} // namespace coreplayer::rtmfp
