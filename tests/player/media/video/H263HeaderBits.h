/*
 * Builds the header bytes for parser tests: h263Header puts the fields one after another through
 * MsbBitWriter, which packs them without gaps. Values are written unchecked, so a test can also
 * make headers a parser has to refuse.
 */
#pragma once

// Writes Sorenson H.263 picture headers bit by bit, most significant first.

#include <cstdint>
#include <vector>

namespace coreplayer::testing {

class MsbBitWriter {
public:
    // Takes the low count bits of value, at most 32. Putting 1 in 17 bits gives the bytes 00 00
    // 80, and the next field starts at the second-highest bit of the third byte.
    MsbBitWriter& put(uint32_t value, int32_t count) {
        for (int32_t i = count - 1; i >= 0; --i) {
            if (m_bit == 0)
                m_bytes.push_back(0);
            m_bytes.back() |= uint8_t(((value >> i) & 1u) << (7 - m_bit));
            m_bit = (m_bit + 1) & 7;
        }
        return *this;
    }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    int32_t m_bit = 0;
};

struct H263HeaderFields {
    uint32_t startCode = 1;
    uint32_t version = 0;
    uint32_t sizeCode = 5;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pictureType = 1;
    int32_t extraBytes = 0;
};

inline std::vector<uint8_t> h263Header(const H263HeaderFields& f) {
    MsbBitWriter bits;
    bits.put(f.startCode, 17).put(f.version, 5).put(0, 8).put(f.sizeCode, 3);
    // Width and height are written only for size codes 0 and 1, in 8 or 16 bits each; for other
    // codes the two fields are ignored.
    if (f.sizeCode <= 1) {
        const int32_t fieldBits = f.sizeCode == 0 ? 8 : 16;
        bits.put(f.width, fieldBits).put(f.height, fieldBits);
    }
    bits.put(f.pictureType, 2).put(1, 1).put(7, 5);
    // A 1 bit announces each extra byte, and the 0 bit after the loop ends the list.
    for (int32_t i = 0; i < f.extraBytes; ++i)
        bits.put(1, 1).put(0xA5, 8);
    bits.put(0, 1).put(0, 7);
    return bits.bytes();
}

} // namespace coreplayer::testing
