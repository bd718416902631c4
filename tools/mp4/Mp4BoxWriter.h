#pragma once

// Big-endian bytes and boxes of the ISO base media file format.

#include <cstdint>
#include <string_view>
#include <vector>

namespace mp4build {

using Bytes = std::vector<uint8_t>;

class ByteWriter {
public:
    ByteWriter& u8(uint64_t value) { return field(value, 1); }
    ByteWriter& u16(uint64_t value) { return field(value, 2); }
    ByteWriter& u24(uint64_t value) { return field(value, 3); }
    ByteWriter& u32(uint64_t value) { return field(value, 4); }
    ByteWriter& u64(uint64_t value) { return field(value, 8); }
    // Four characters of a box type or sample entry code.
    ByteWriter& code(std::string_view code);
    ByteWriter& text(std::string_view text);
    ByteWriter& bytes(const Bytes& bytes);
    ByteWriter& zeros(size_t count);
    Bytes take() { return std::move(m_bytes); }
    const Bytes& bytes() const { return m_bytes; }

private:
    ByteWriter& field(uint64_t value, int count);
    Bytes m_bytes;
};

// A box: 32-bit size, type, payload.
Bytes box(std::string_view type, const Bytes& payload);
// The same with size 1 and the 64-bit size after the type.
Bytes largeBox(std::string_view type, const Bytes& payload);
// A box whose payload starts with the version byte and 24 flag bits.
Bytes fullBox(std::string_view type, uint8_t version, uint32_t flags, const Bytes& payload);
Bytes concat(std::initializer_list<Bytes> parts);
// A packed ISO 639-2/T language code.
uint16_t packedLanguage(std::string_view letters);

} // namespace mp4build
