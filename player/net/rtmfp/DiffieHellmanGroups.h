#pragma once

// The Diffie-Hellman groups sessions are keyed in: their number on the wire,
// generator, prime and the length of an ephemeral private key.

#include <cstdint>

namespace coreplayer::rtmfp {

struct DiffieHellmanGroup {
    int32_t number;
    int32_t generator;
    const uint8_t* prime;
    uint32_t primeLength;
    uint32_t privateKeyLength;
};

// Groups 2, 5 and 14; null for any other number.
const DiffieHellmanGroup* findDiffieHellmanGroup(uint64_t number);

} // namespace coreplayer::rtmfp
