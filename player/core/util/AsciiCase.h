#pragma once

// ASCII-only case folding of the player's own string code: one XOR table per
// direction, so that no byte at or above 0x80 ever changes.

#include <array>
#include <cstdint>

namespace coreplayer {

// 0x20 for 'A' to 'Z', else 0.
extern const std::array<uint8_t, 256> kToLowerXor;
// 0x20 for 'a' to 'z', else 0.
extern const std::array<uint8_t, 256> kToUpperXor;

inline uint8_t toLowerAsciiByte(uint8_t c)
{
    return c ^ kToLowerXor[c];
}

inline uint8_t toUpperAsciiByte(uint8_t c)
{
    return c ^ kToUpperXor[c];
}

} // namespace coreplayer
