#pragma once

// Signatures that are plain bytes: a group's stream flows carry their
// signature as it was given, in a ByteBuffer.

#include "player/net/rtmfp/SignatureCodec.h"

namespace coreplayer::rtmfp {

class ByteBufferCodec : public SignatureCodec {
public:
    // Zeroed allocation; an empty buffer gives no bytes and length 0.
    bool encode(const RefObject* signature, uint8_t** bytes, uint32_t* length) override;
    bool decode(const uint8_t* bytes, uint32_t length, RefObject** signature) override;
    void release(RefObject* signature) override;
};

} // namespace coreplayer::rtmfp
