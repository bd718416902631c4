#pragma once

// Reads the codes of ADPCM sound data most significant bit first, through a
// 32-bit accumulator filled a byte at a time.

#include <cstdint>

namespace coreplayer {

class AdpcmBitReader {
public:
    void init(const uint8_t* data, int32_t length);

    // count is 1 to 16; too few bits left gives 0 and uses them up.
    uint32_t read(int32_t count);
    int32_t readSigned(int32_t count);
    void skip(int64_t count);
    int64_t bitsLeft() const { return m_bitCount + int64_t(m_end - m_next) * 8; }

private:
    void fill();

    const uint8_t* m_next = nullptr;
    const uint8_t* m_end = nullptr;
    uint32_t m_accumulator = 0;  // the buffered bits at the top
    int32_t m_bitCount = 0;
};

} // namespace coreplayer
