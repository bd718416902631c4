#pragma once

// Appends the primitive encodings of an ABC block (all little-endian).

#include <cstdint>
#include <string_view>
#include <vector>

namespace abcasm {

class ByteWriter {
public:
    void u8(uint8_t value) { m_bytes.push_back(value); }
    void u16(uint16_t value);
    // The variable-length form shared by u30, u32 and s32: any 32-bit value,
    // so that values the format forbids (2^30 and above for a u30) can be
    // written too.
    void varU32(uint32_t value);
    void varS32(int32_t value) { varU32(static_cast<uint32_t>(value)); }
    void d64(double value);
    void bytes(const std::vector<uint8_t>& data) { m_bytes.insert(m_bytes.end(), data.begin(), data.end()); }
    void bytes(std::string_view data) { m_bytes.insert(m_bytes.end(), data.begin(), data.end()); }

    size_t size() const { return m_bytes.size(); }
    std::vector<uint8_t> take() { return std::move(m_bytes); }

    static std::vector<uint8_t> encodeVarU32(uint32_t value);

private:
    std::vector<uint8_t> m_bytes;
};

}
