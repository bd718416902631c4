/*
 * Builds the XOR tables from letter ranges; 'A' (0x41) and 'a' (0x61) differ only in bit 0x20.
 */
#include "player/core/util/AsciiCase.h"

#include <cstddef>

namespace coreplayer {

namespace {

constexpr std::array<uint8_t, 256> xorTable(uint8_t first, uint8_t last)
{
    std::array<uint8_t, 256> table{};
    // An int counter also ends when last is 255.
    for (int c = first; c <= last; ++c)
        table[std::size_t(c)] = 0x20;
    return table;
}

} // namespace

const std::array<uint8_t, 256> kToLowerXor = xorTable('A', 'Z');
const std::array<uint8_t, 256> kToUpperXor = xorTable('a', 'z');

} // namespace coreplayer
