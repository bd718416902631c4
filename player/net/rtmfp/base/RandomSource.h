#pragma once

// Where key material, nonces and tags come from. A source answers false
// when it could not give every byte asked for; callers treat that as a
// failed key or nonce.

#include <cstdint>

#include "player/net/rtmfp/base/RefObject.h"

namespace coreplayer::rtmfp {

class RandomSource : public RefObject {
public:
    ~RandomSource() override;
    virtual bool fill(uint8_t* buffer, uint32_t length) = 0;
};

} // namespace coreplayer::rtmfp
