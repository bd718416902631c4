#pragma once

// The rounding every morph value shares: t is the ratio in 16.16, and the
// product is taken in 64 bits so that matrix elements cannot overflow.

#include <cmath>
#include <cstdint>

namespace coreplayer::morph_channel {

inline int64_t between(int64_t start, int64_t end, int64_t t)
{
    return start + ((t * (end - start) + 0x8000) >> 16);
}

inline int64_t truncatedRatio(float ratio) { return static_cast<int64_t>(ratio * 65536.0f); }

inline int64_t roundedRatio(float ratio) { return std::llround(ratio * 65536.0f); }

// Each 8-bit channel of two ARGB words on its own.
inline uint32_t argbBetween(uint32_t start, uint32_t end, int64_t t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int64_t channel = between((start >> shift) & 0xff, (end >> shift) & 0xff, t);
        out |= (static_cast<uint32_t>(channel) & 0xff) << shift;
    }
    return out;
}

} // namespace coreplayer::morph_channel
