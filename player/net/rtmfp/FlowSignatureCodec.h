#pragma once

// The signatures of the NetConnection's flows: "TC" and a flags byte (the
// stream id after it when flag 0x04 is set, 0x01 for the flow's flag) for
// connection and stream flows, "GC" for a group's control flow, "FC" and
// "FD" for its data flows, "GR" and a number for a group reference.

#include "player/net/rtmfp/SignatureCodec.h"

namespace coreplayer::rtmfp {

class FlowSignatureCodec : public SignatureCodec {
public:
    // Plain allocation; fails for no signature, an empty or unknown kind.
    bool encode(const RefObject* signature, uint8_t** bytes, uint32_t* length) override;
    // Group kinds other than references only while groups are enabled.
    // Bytes after the signature are ignored.
    bool decode(const uint8_t* bytes, uint32_t length, RefObject** signature) override;
    void release(RefObject* signature) override;
    bool groupReference(const RefObject* signature, uint64_t* number) override;
    bool makeGroupReference(uint64_t number, RefObject** signature) override;

    bool groupsEnabled = false;
};

} // namespace coreplayer::rtmfp
