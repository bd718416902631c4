#pragma once

// The sending end of a flow, as far as finding its session goes: it starts
// or finds sessions towards its target (a discriminator, or candidate
// addresses), takes the first that opens for it and lets the others go,
// and fails when every session it tried has closed.

#include <cstdint>

#include "player/net/rtmfp/Flow.h"
#include "player/net/rtmfp/base/ByteBuffer.h"
#include "player/net/rtmfp/base/SlotList.h"
#include "player/net/rtmfp/base/SortedSet.h"

namespace coreplayer::rtmfp {

class SocketAddress;

class SendFlow : public Flow {
public:
    enum Flags : uint8_t { kOpen = 0x01, kReportSessionLoss = 0x02 };

    SendFlow(RtmfpInstance* instance, uintptr_t userContext, const uint8_t* discriminator,
             uint32_t discriminatorLength, uint32_t sendBufferLimit, int32_t priority);
    ~SendFlow() override;

    bool isOpen() const override { return m_flags & kOpen; }
    void close() override;
    bool isBound() const { return session() != nullptr; }

    // The per-flow metadata, sent as option 0 with the first fragments.
    bool setSignature(const uint8_t* bytes, uint32_t length);
    const ByteBuffer* options() const { return m_options; }
    const ByteBuffer* target() const { return m_target; }
    int32_t triedCount() const { return m_tried.count(); }
    uint32_t sendBufferLimit() const { return m_sendBufferLimit; }
    int32_t priority() const { return m_priority; }

    // Addresses in the list's order; the first after firstDelay, each
    // next one delayStep later.
    bool openTowards(const SlotList* addresses, uint32_t firstDelay, uint32_t delayStep);
    void sessionProgressed(Session* session, Session* other, const ByteBuffer* discriminator,
                           const SocketAddress* farAddress);
    void triedSessionClosed(Session* session);

private:
    bool concerns(Session* session) const;
    bool tryTowards(Session* session);
    void bind(Session* session);
    void dropTried(Session* except);
    void sessionGone();

    ByteBuffer* m_target = nullptr;
    ByteBuffer* m_options = nullptr;
    SlotList m_candidates;
    SortedSet m_tried;
    uint32_t m_sendBufferLimit;
    int32_t m_priority;
    uint8_t m_flags = kOpen;
};

} // namespace coreplayer::rtmfp
