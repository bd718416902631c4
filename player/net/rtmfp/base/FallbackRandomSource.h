#pragma once

// Bytes from the minimal standard generator: always available and wholly
// predictable from its seed. It serves tests and structures, never keys,
// nonces or tags (the default source does not fall back to it).

#include "player/net/rtmfp/base/MinStdRandom.h"
#include "player/net/rtmfp/base/RandomSource.h"

namespace coreplayer::rtmfp {

class FallbackRandomSource : public RandomSource {
public:
    // Each byte is the low 8 bits of the generator's next value.
    bool fill(uint8_t* buffer, uint32_t length) override;
    bool isOpen() const { return true; }
    MinStdRandom& generator() { return m_generator; }

private:
    MinStdRandom m_generator;
};

} // namespace coreplayer::rtmfp
