#pragma once

// Decoding of ABC data that the reader has already checked against the end of
// its block: lazy re-reads by the pool, the traits and the method signatures.
// The reader's own, bounds-checked decoding is in AbcReader.

#include <cstdint>

namespace razuvez {

// The variable-length integer: up to five bytes, seven bits each, low bits
// first, the top bit of a byte saying another follows; the fifth byte's bits
// beyond 32 are dropped.
inline uint32_t readAbcU32(const uint8_t*& position)
{
    uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        const uint8_t byte = *position++;
        value |= uint32_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            break;
    }
    return value;
}

inline void skipAbcU32(const uint8_t*& position, uint32_t count = 1)
{
    for (uint32_t i = 0; i < count; ++i)
        readAbcU32(position);
}

} // namespace razuvez
