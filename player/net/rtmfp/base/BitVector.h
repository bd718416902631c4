#pragma once

// A resizable array of bits, bit i being bit (i mod 8), counted from the
// least significant, of byte i / 8. The bits past the count in the last
// byte are always clear, so a vector cut short and grown again reads its
// new bits as clear. Storage comes from the allocation hooks.

#include <cstdint>

#include "player/net/rtmfp/base/RefObject.h"

namespace coreplayer::rtmfp {

class BitVector : public RefObject {
public:
    // Both stop the process when storage cannot be had, the second also for
    // missing bytes with a length above 0.
    explicit BitVector(uint64_t bitCount);
    BitVector(const uint8_t* bytes, uint32_t byteCount);
    ~BitVector() override;

    bool setBitCount(uint64_t bitCount);
    bool assignBytes(const uint8_t* bytes, uint32_t byteCount);

    uint64_t bitCount() const { return m_bitCount; }
    uint64_t byteCount() const { return bytesFor(m_bitCount); }
    const uint8_t* data() const { return m_data; }

    // False past the count.
    bool setBit(bool value, uint64_t index);
    bool testBit(uint64_t index) const;

private:
    static uint64_t bytesFor(uint64_t bitCount) { return (bitCount + 7) / 8; }

    uint8_t* m_data = nullptr;
    uint64_t m_bitCount = 0;
};

} // namespace coreplayer::rtmfp
