#pragma once

// What a flow is for, as its opener says in the flow's signature: a
// connection or stream flow (with the stream id when it has one), a group's
// control flow, one of its two data flows, or a reference to a group.

#include <cstdint>

#include "player/net/rtmfp/base/RefObject.h"

namespace coreplayer::rtmfp {

class FlowSignature : public RefObject {
public:
    enum Kind : int32_t {
        kGroupReference = -1,
        kNone = 0,
        kStream = 1,
        kGroupControl = 2,
        kGroupDataForward = 3,
        kGroupDataBack = 4,
    };

    static FlowSignature* makeStreamSignature(int32_t flag, uint64_t streamId);
    // A connection flow, which names no stream.
    static FlowSignature* makeConnectionSignature(int32_t flag);
    static FlowSignature* makeEmptySignature() { return new FlowSignature; }
    static FlowSignature* makeGroupReference(uint64_t number);

    int32_t kind() const { return m_kind; }
    int32_t flag() const { return m_flag; }
    uint64_t value() const { return m_value; }
    // False when the signature carries no stream id.
    bool streamId(uint64_t* id) const;
    // Only once on an empty signature, and never to a stream flow's kind,
    // which needs its fields.
    bool setKind(int32_t kind);

private:
    int32_t m_kind = kNone;
    uint64_t m_value = 0;
    int32_t m_flag = 0;
    bool m_hasValue = false;
};

} // namespace coreplayer::rtmfp
