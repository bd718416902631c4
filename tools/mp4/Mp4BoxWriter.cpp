/*
 * Builds big-endian bytes by appending to one growing vector, and wraps finished payloads in box
 * headers. The writer's methods return the writer, so a box can be written as one chain that ends
 * in take(), which moves the bytes out. Boxes nest from the inside out: the size stands before the
 * payload, so the payload must be complete first.
 */
#include "tools/mp4/Mp4BoxWriter.h"

#include <stdexcept>

namespace mp4build {

ByteWriter& ByteWriter::field(uint64_t value, int count)
{
    // Highest byte first: u24(0x010203) appends 01 02 03. Bits above the field's width are
    // dropped.
    for (int i = count - 1; i >= 0; --i)
        m_bytes.push_back(uint8_t(value >> (8 * i)));
    return *this;
}

ByteWriter& ByteWriter::code(std::string_view code)
{
    if (code.size() != 4)
        throw std::invalid_argument("a box code has four characters");
    return text(code);
}

ByteWriter& ByteWriter::text(std::string_view text)
{
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    return *this;
}

ByteWriter& ByteWriter::bytes(const Bytes& bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

ByteWriter& ByteWriter::zeros(size_t count)
{
    m_bytes.insert(m_bytes.end(), count, 0);
    return *this;
}

Bytes box(std::string_view type, const Bytes& payload)
{
    // The size counts its own 4 bytes and the type's 4, so an empty payload gives 8.
    return ByteWriter().u32(payload.size() + 8).code(type).bytes(payload).take();
}

Bytes largeBox(std::string_view type, const Bytes& payload)
{
    return ByteWriter().u32(1).code(type).u64(payload.size() + 16).bytes(payload).take();
}

Bytes fullBox(std::string_view type, uint8_t version, uint32_t flags, const Bytes& payload)
{
    return box(type, ByteWriter().u8(version).u24(flags).bytes(payload).take());
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

uint16_t packedLanguage(std::string_view letters)
{
    uint16_t code = 0;
    // Five bits a letter, with "a" as 1: "eng" is 5, 14, 7 and packs to 0x15C7.
    for (char letter : letters.substr(0, 3))
        code = uint16_t(code << 5 | ((letter - 0x60) & 0x1F));
    return code;
}

} // namespace mp4build
