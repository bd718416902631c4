#pragma once

#include <cstdint>

namespace coreplayer {

// Multipliers are 8.8 (256 = 1.0); flags bit 0 some multiplier present, bit 1
// some offset present. Pairs in the order alpha, red, green, blue.
struct ColorTransform {
    struct Pair {
        int16_t multiplier = 256;
        int16_t offset = 0;
    };

    int32_t flags = 0;
    Pair alpha;
    Pair red;
    Pair green;
    Pair blue;
};

} // namespace coreplayer
