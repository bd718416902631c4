#pragma once

// How the instance turns the signature objects of flows into bytes and back
// without knowing what they mean. The objects are the codec's own kind;
// bytes handed out come from the allocation hooks, the caller's to free.

#include <cstdint>

#include "player/net/rtmfp/base/RefObject.h"

namespace coreplayer::rtmfp {

class SignatureCodec : public RefObject {
public:
    ~SignatureCodec() override;

    virtual bool encode(const RefObject* signature, uint8_t** bytes, uint32_t* length) = 0;
    virtual bool decode(const uint8_t* bytes, uint32_t length, RefObject** signature) = 0;
    // Drops the caller's reference.
    virtual void release(RefObject* signature) = 0;
    // Codecs without group references answer false to both.
    virtual bool groupReference(const RefObject* signature, uint64_t* number);
    virtual bool makeGroupReference(uint64_t number, RefObject** signature);
    // What gives back a signature made by makeGroupReference.
    virtual void releaseMadeSignature(RefObject* signature) { release(signature); }
};

} // namespace coreplayer::rtmfp
