/*
 * Hashes the shape bytes of an embedded font into a 32-bit identity. The offset table is checked
 * against the available length before the code-table offset is read, and that offset is checked
 * before it bounds the hashed range. The hash takes four bytes at a time, then the one to three
 * left over, then a final mix.
 */
#include "player/text/glyph/FontIdentity.h"

namespace coreplayer {

namespace {

// Assembled byte by byte, low byte first, so the data needs no alignment and the hash is the same
// on any host byte order.
uint32_t read16(const uint8_t* data) { return uint32_t(data[0]) | uint32_t(data[1]) << 8; }

uint32_t read32(const uint8_t* data) { return read16(data) | read16(data + 2) << 16; }

// For the single byte 0x01 the seed is 1: adding gives 2, the shift by 10 and xor give 2050, and
// adding half of that gives 3075.
uint32_t trailingBytes(uint32_t hash, const uint8_t* data, size_t remaining)
{
    switch (remaining) {
    case 3:
        hash += read16(data);
        hash ^= hash << 16;
        hash ^= uint32_t(data[2]) << 18;
        hash += hash >> 11;
        break;
    case 2:
        hash += read16(data);
        hash ^= hash << 11;
        hash += hash >> 17;
        break;
    case 1:
        hash += data[0];
        hash ^= hash << 10;
        hash += hash >> 1;
        break;
    default:
        break;
    }
    return hash;
}

} // namespace

uint32_t glyphDataHash(const uint8_t* data, size_t length)
{
    if (!data || length == 0)
        return 0;
    uint32_t hash = uint32_t(length);
    size_t blocks = length / 4;
    for (; blocks > 0; --blocks, data += 4) {
        hash += read16(data);
        const uint32_t mixed = (read16(data + 2) << 11) ^ hash;
        hash = (hash << 16) ^ mixed;
        hash += hash >> 11;
    }
    hash = trailingBytes(hash, data, length % 4);
    hash ^= hash << 3;
    hash += hash >> 5;
    hash ^= hash << 2;
    hash += hash >> 15;
    hash ^= hash << 10;
    return hash;
}

FontIdentityResult shapeFontIdentity(const uint8_t* offsetTable, size_t available, uint32_t glyphCount,
                                     bool wideOffsets)
{
    const size_t width = wideOffsets ? 4 : 2;
    // The table has one entry per glyph plus the code-table offset. With 3 glyphs and 2-byte
    // offsets the shapes start at 8 and the field sits at 6; a code table at 40 means bytes 8 to
    // 39 are hashed.
    const size_t shapesStart = (size_t(glyphCount) + 1) * width;
    if (!offsetTable || shapesStart > available)
        return {0, true};
    const uint8_t* field = offsetTable + size_t(glyphCount) * width;
    const size_t codeTable = wideOffsets ? read32(field) : read16(field);
    // A code table equal to shapesStart passes: the range is empty, and the identity is 0 with
    // unreadable false.
    if (codeTable < shapesStart || codeTable > available)
        return {0, true};
    return {glyphDataHash(offsetTable + shapesStart, codeTable - shapesStart), false};
}

} // namespace coreplayer
