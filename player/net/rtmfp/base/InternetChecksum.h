#pragma once

// The 16-bit ones'-complement checksum over big-endian words that guards
// the plaintext of packets sent without an authentication code.

#include <cstdint>

namespace coreplayer::rtmfp {

// An odd last byte is added as it is, in the low-order position: that is
// what peers compute, so it stays.
uint16_t internetChecksum(const uint8_t* bytes, uint32_t count);

} // namespace coreplayer::rtmfp
