#pragma once

// Shape data written as the parser reads it: bytes and bit fields packed
// from the most significant bit, multi-byte integers little-endian.

#include <cstdint>
#include <vector>

#include "player/geom/Matrix.h"

namespace coreplayer::test {

class ShapeBits {
public:
    ShapeBits& u8(uint32_t v)
    {
        align();
        bytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    ShapeBits& u16(uint32_t v) { return u8(v & 0xff).u8(v >> 8 & 0xff); }
    ShapeBits& ub(int32_t n, uint32_t v)
    {
        for (int32_t i = n - 1; i >= 0; --i) {
            if (m_bit == 0)
                bytes.push_back(0);
            if (v >> i & 1)
                bytes.back() |= static_cast<uint8_t>(0x80 >> m_bit);
            m_bit = (m_bit + 1) % 8;
        }
        return *this;
    }
    ShapeBits& sb(int32_t n, int32_t v) { return ub(n, static_cast<uint32_t>(v) & ((1u << n) - 1)); }
    ShapeBits& align()
    {
        m_bit = 0;
        return *this;
    }
    // An identity MATRIX record: no scale, no rotation, 0-bit translation.
    ShapeBits& identityMatrix() { return ub(1, 0).ub(1, 0).ub(5, 0).align(); }
    // A MATRIX record of a fixed-form matrix, every field 31 bits wide.
    ShapeBits& matrix(const MATRIX& m)
    {
        ub(1, 1).ub(5, 31).sb(31, m.a).sb(31, m.d);
        ub(1, 1).ub(5, 31).sb(31, m.b).sb(31, m.c);
        return ub(5, 31).sb(31, m.tx).sb(31, m.ty).align();
    }
    ShapeBits& solid(uint32_t rgb) { return u8(0).u8(rgb >> 16).u8(rgb >> 8 & 0xff).u8(rgb & 0xff); }
    ShapeBits& endRecord() { return ub(1, 0).ub(5, 0); }

    std::vector<uint8_t> bytes;

private:
    int32_t m_bit = 0;
};

} // namespace coreplayer::test
