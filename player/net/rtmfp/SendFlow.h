#pragma once

// The sending end of a flow: it starts or finds sessions towards its
// target (a discriminator, or candidate addresses), takes the first that
// opens for it and lets the others go (and fails when every session it
// tried has closed); then it cuts messages into numbered fragments, writes
// them when its session serves it, takes acknowledgements, exception
// reports and the far end's buffer advertisements, probes a full far
// buffer, and closes with a final fragment and a linger.

#include <cstdint>

#include "player/net/rtmfp/Flow.h"
#include "player/net/rtmfp/SendFragment.h"
#include "player/net/rtmfp/base/ByteBuffer.h"
#include "player/net/rtmfp/base/SlotList.h"
#include "player/net/rtmfp/base/SortedSet.h"

namespace coreplayer::rtmfp {

class SocketAddress;
class Timer;

class SendFlow : public Flow {
public:
    enum Flags : uint8_t {
        kOpen = 0x01,
        kReportSessionLoss = 0x02,
        kFinished = 0x04,
        kExceptionReceived = 0x08,
        kWritableWanted = 0x10,
        kWritablePosted = 0x20,
    };
    enum Transmitted : int32_t { kNothingToSend = 0, kPacketFull = 1, kWrote = 2 };
    static constexpr uint32_t kFragmentSize = 1164;
    static constexpr uint32_t kLinger = 130000;
    static constexpr uint32_t kMaxProbeInterval = 60000;

    SendFlow(RtmfpInstance* instance, uintptr_t userContext, const uint8_t* discriminator,
             uint32_t discriminatorLength, uint32_t sendBufferLimit, int32_t priority);
    ~SendFlow() override;

    bool isOpen() const override { return m_flags & kOpen; }
    void close() override;
    // 1 with nothing queued or with fragments acknowledged in the meter's
    // current window, else 0.
    double currentDeliveryRatio() const override;
    bool isBound() const { return session() != nullptr; }

    // The per-flow metadata, sent as option 0 with the first fragments.
    bool setSignature(const uint8_t* bytes, uint32_t length);
    const ByteBuffer* options() const { return m_options; }
    const ByteBuffer* target() const { return m_target; }
    int32_t triedCount() const { return m_tried.count(); }
    uint32_t sendBufferLimit() const { return m_sendBufferLimit; }
    int32_t priority() const { return m_priority; }

    // Marks the flow as the return flow of the far end's receive flow of
    // the id (option 10, sent with the metadata).
    bool setReturnAssociation(uint64_t recvFlowId);
    // Addresses in the list's order; the first after firstDelay, each
    // next one delayStep later.
    bool openTowards(const SlotList* addresses, uint32_t firstDelay, uint32_t delayStep);
    // On a session that is open already; false for one that is not.
    bool openOn(Session* session);
    void sessionProgressed(Session* session, Session* other, const ByteBuffer* discriminator,
                           const SocketAddress* farAddress);
    void triedSessionClosed(Session* session);
    // The session went: an open flow closes (and reports code 0 when asked).
    void sessionGone();
    void reportSessionLoss() { m_flags |= kReportSessionLoss; }

    uint64_t flowId() const { return m_flowId; }
    uint8_t flags() const { return m_flags; }
    // Refused unless open, bound to an open session, and given data for a
    // length; limits of -2 mean none.
    bool write(const uint8_t* data, uint32_t length, int32_t startWithin = MessageLimits::kNoLimit,
               int32_t finishWithin = MessageLimits::kNoLimit);
    bool isWritable() const;
    void requestWritableNotification();
    // Event 11.
    void notifyWritable();
    // Messages of fragments queued at least that long are abandoned.
    void abandon(uint32_t age);
    uint64_t queuedBytes() const { return m_queuedBytes; }
    int32_t queuedFragments() const { return m_queue.count(); }
    uint64_t nextSequence() const { return m_nextSequence; }
    uint64_t forwardSequence() const { return m_forwardSequence; }
    uint64_t outstandingBytes() const { return m_outstanding; }
    uint64_t farBuffer() const { return m_farBuffer; }
    uint32_t probeInterval() const { return m_probeInterval; }

    // The session's side.
    int32_t transmit(uint32_t now);
    // False for an impossible acknowledgement; the highest data packet of
    // the fragments it removed in highest.
    bool onAcknowledgement(uint8_t type, uint64_t farBufferBytes, uint64_t cumulative, const uint8_t* rest,
                           uint32_t restLength, uint64_t* highest);
    void onException(uint64_t code);
    void fragmentLost(SendFragment* fragment);

private:
    bool concerns(Session* session) const;
    bool tryTowards(Session* session);
    void bind(Session* session);
    void dropTried(Session* except);
    void askToBeServed();
    bool isAbandoned(SendFragment* fragment, uint32_t now) const;
    bool writeFragment(SendFragment* fragment, bool withOptions);
    void removeFragment(int32_t handle, uint64_t* highest);
    void checkWritable();
    void startLinger();
    static void onProbe(Timer* timer, uint32_t now, RefObject* context);
    static void onLingerEnd(Timer* timer, uint32_t now, RefObject* context);

    ByteBuffer* m_target = nullptr;
    ByteBuffer* m_options = nullptr;
    SlotList m_candidates;
    SortedSet m_tried;
    uint32_t m_sendBufferLimit;
    int32_t m_priority;
    uint8_t m_flags = kOpen;
    uint64_t m_flowId = 0;
    uint64_t m_farBuffer = 65536;
    uint64_t m_outstanding = 0;
    uint64_t m_nextSequence = 1;
    uint64_t m_forwardSequence = 0;
    uint64_t m_queuedBytes = 0;
    // The fragments in sequence order.
    SlotList m_queue;
    // The abandoned fragment kept at the head to carry the forward sequence.
    SendFragment* m_headAbandoned = nullptr;
    bool m_wroteAnything = false;
    Timer* m_probeTimer = nullptr;
    uint32_t m_probeInterval = 1000;
    uint32_t m_lastAcknowledged = 0;
    bool m_everAcknowledged = false;
};

} // namespace coreplayer::rtmfp
