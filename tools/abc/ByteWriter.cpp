/*
 * Splits multi-byte values into single-byte appends, low byte first; the variable-length form is a
 * static function, which CodeBuilder shares for its operands.
 */
#include "tools/abc/ByteWriter.h"

#include <bit>

namespace abcasm {

void ByteWriter::u16(uint16_t value)
{
    u8(static_cast<uint8_t>(value));
    u8(static_cast<uint8_t>(value >> 8));
}

void ByteWriter::varU32(uint32_t value)
{
    const std::vector<uint8_t> encoded = encodeVarU32(value);
    bytes(encoded);
}

void ByteWriter::d64(double value)
{
    uint64_t bits = std::bit_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i) {
        u8(static_cast<uint8_t>(bits));
        bits >>= 8;
    }
}

std::vector<uint8_t> ByteWriter::encodeVarU32(uint32_t value)
{
    std::vector<uint8_t> out;
    // Zero still needs one byte, hence the test at the end; 300 gives AC 02.
    do {
        uint8_t group = value & 0x7F;
        value >>= 7;
        if (value != 0)
            group |= 0x80;
        out.push_back(group);
    } while (value != 0);
    return out;
}

}
