#pragma once

// The fast pseudo-random source of the platform globals: a Galois shift
// register whitened by integerNoise. It seeds itself from the player's
// millisecond timer on first use.

#include <cstdint>

namespace coreplayer {

class TRandomFast {
public:
    // The next 31-bit number.
    int32_t next();

    uint32_t state = 0;
    uint32_t mask = 0;
    uint32_t limit = 0;
};

} // namespace coreplayer
