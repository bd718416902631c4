#pragma once

// The receiving end of a flow the far end opened in a session: offered to
// a listener that accepts it with a buffer and a delivery mode (0 in
// order, 1 as soon as complete, 2 hold), it stores and reassembles
// fragments, delivers messages, advertises its free buffer in the
// acknowledgements it writes, and reports a refusal with flow exception
// reports.

#include <cstdint>

#include "player/net/rtmfp/Flow.h"
#include "player/net/rtmfp/base/ByteBuffer.h"
#include "player/net/rtmfp/base/KeyedMap.h"
#include "player/net/rtmfp/base/RangeSet.h"

namespace coreplayer::rtmfp {

class PacketBuffer;
class SendFlow;
class Timer;

class RecvFragment : public RefObject {
public:
    enum Flags : uint8_t { kFinal = 0x01, kFirst = 0x02, kLast = 0x04, kAbandoned = 0x10 };

    RecvFragment(uint64_t sequence, uint8_t flags) : sequence(sequence), flags(flags) {}

    ByteBuffer data;
    uint64_t sequence;
    uint8_t flags;
};

class RecvFlow : public Flow {
public:
    enum Mode : int32_t { kInOrder = 0, kWhenComplete = 1, kHold = 2 };
    enum Flags : uint8_t {
        kAccepted = 0x01,
        kRefused = 0x02,
        kFinalSeen = 0x04,
        kComplete = 0x08,
        kAwaitingAcceptance = 0x10,
        kDataWhileRefused = 0x20,
        kHoldsSignature = 0x40,
    };
    static constexpr uint32_t kLinger = 120000;
    static constexpr uint32_t kBlock = 1024;

    RecvFlow(RtmfpInstance* instance, Session* session, uint64_t flowId, RefObject* signature);
    ~RecvFlow() override;

    bool isOpen() const override { return m_flags & kAccepted; }
    // Refuse: only once; the far end hears exception code 0.
    void close() override;

    uint64_t flowId() const { return m_flowId; }
    const RefObject* signature() const { return m_signature; }
    uint8_t flags() const { return m_flags; }
    int32_t mode() const { return m_mode; }
    uint64_t cumulative() const { return m_cumulative; }
    uint64_t bufferedBytes() const { return m_buffered; }
    uint32_t lastAdvertised() const { return m_lastAdvertised; }
    SendFlow* associatedSendFlow() const;
    void setAssociatedSendFlow(SendFlow* flow);

    // While awaiting acceptance only.
    bool accept(uint32_t capacity, uintptr_t userContext, int32_t mode);
    // False when not accepted; a change runs a deferred delivery pass.
    bool setMode(int32_t mode);
    // One fragment of a user data chunk.
    void onFragment(uint8_t flags, uint64_t sequence, uint64_t forwardSequence, const uint8_t* data, uint32_t length);
    // The acknowledgement (after an exception report when refused) into
    // the packet being built; false when it does not fit.
    bool writeAcknowledgement(PacketBuffer* packet);
    // The deferred delivery pass (event 12).
    void deferredDelivery();
    // The session closed: an accepted flow ends abnormally.
    void sessionClosed();
    // Whether a fragment of the length may be stored within the session's
    // buffered-bytes cap.
    uint64_t advertisedBlocks() const;

private:
    void store(uint8_t flags, uint64_t sequence, const uint8_t* data, uint32_t length, bool* completed,
               uint64_t* completedFirst);
    bool messageAt(uint64_t first, uint64_t* last, uint32_t* count) const;
    void deliveryPass(bool tryCompleted, uint64_t completedFirst);
    void deliver(uint64_t first, uint64_t last, uint32_t count);
    void discard(uint64_t first, uint64_t last);
    void finishIfDone();
    void startExceptionReports();
    static void onExceptionTimer(Timer* timer, uint32_t now, RefObject* context);
    static void onLingerEnd(Timer* timer, uint32_t now, RefObject* context);

    uint64_t m_flowId;
    RefObject* m_signature;
    uint64_t m_cumulative = 0;
    uint64_t m_finalSequence = 0;
    RangeSet m_received;
    IntKeyMap m_store;
    uint64_t m_buffered = 0;
    uint32_t m_capacity = 0;
    uint32_t m_lastAdvertised = 0;
    uint64_t m_exceptionCode = 0;
    int32_t m_mode = kInOrder;
    SendFlow* m_associated = nullptr;
    uint8_t m_flags;
    Timer* m_exceptionTimer = nullptr;
};

} // namespace coreplayer::rtmfp
