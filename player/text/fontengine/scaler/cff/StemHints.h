#pragma once

#include <cstdint>

namespace fontengine {

// One stem hint: its edges in character space and, once a hint map has
// placed it, in device space (16.16).
struct StemHint {
    int32_t used = 0;
    int32_t min = 0, max = 0;
    int32_t minDS = 0, maxDS = 0;
};

// One bit per stem, horizontal stems first, bit 7 of byte 0 the first.
struct HintMask {
    static constexpr int32_t kMaxBits = 96;
    int32_t isValid = 0;
    int32_t isNew = 0;
    int32_t bitCount = 0;
    int32_t byteCount = 0;
    uint8_t bytes[kMaxBits / 8] = {};
};

} // namespace fontengine
