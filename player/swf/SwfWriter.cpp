/*
 * Builds SWF bytes in one growing heap buffer. Bytes, integers and zeros reach it through two
 * append calls, which both push out pending bits first, so whole bytes start on a byte boundary. A
 * tag reserves its header, takes its body from later writes and has the header patched on close;
 * one tag can be open at a time. A write that finds no room is dropped without telling the caller.
 */
#include "player/swf/SwfWriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

constexpr int32_t kSmallBuffer = 0x10000;
constexpr int32_t kMinimumRectBits = 15;

// Bits of the magnitude plus a sign bit.
int32_t signedBitCount(int32_t value)
{
    // Negating in 64 bits keeps the lowest int32 defined. 20000 has 15 magnitude bits, so it
    // answers 16; 0 answers 1.
    uint32_t magnitude = value < 0 ? uint32_t(-int64_t(value)) : uint32_t(value);
    int32_t bits = 0;
    while (magnitude) {
        ++bits;
        magnitude >>= 1;
    }
    return bits + 1;
}

} // namespace

SwfWriter::~SwfWriter()
{
    TVgc::systemFree(m_data);
}

// On failure the old buffer and its contents stay as they were. Capacity doubles below 64 KiB and
// then grows by 64 KiB, but reaches at least 1024 bytes past the need: a first 4-byte write
// allocates 1028.
bool SwfWriter::reserve(int32_t extra)
{
    const int64_t needed = int64_t(m_length) + extra;
    if (needed <= m_capacity)
        return true;
    if (needed + 1024 > INT32_MAX)
        return false;
    int64_t capacity = m_capacity < kSmallBuffer ? int64_t(m_capacity) * 2 : int64_t(m_capacity) + kSmallBuffer;
    capacity = std::max<int64_t>({capacity, 256, needed + 1024});
    auto* grown = static_cast<uint8_t*>(TVgc::systemAlloc(size_t(capacity), TVgc::kSystemAllocCanFail));
    if (!grown)
        return false;
    if (m_length)
        std::memcpy(grown, m_data, size_t(m_length));
    TVgc::systemFree(m_data);
    m_data = grown;
    m_capacity = int32_t(capacity);
    return true;
}

void SwfWriter::writeBytes(const uint8_t* bytes, int32_t n)
{
    // Flushing comes before the reserve because it can append a byte itself, changing the length
    // and the buffer. Even a zero count aligns the output.
    flushBits();
    if (n <= 0 || !reserve(n))
        return;
    std::memcpy(m_data + m_length, bytes, size_t(n));
    m_length += n;
}

void SwfWriter::writeZeros(int32_t n)
{
    flushBits();
    if (n <= 0 || !reserve(n))
        return;
    std::memset(m_data + m_length, 0, size_t(n));
    m_length += n;
}

void SwfWriter::writeByte(uint8_t value)
{
    writeBytes(&value, 1);
}

void SwfWriter::writeU16(uint16_t value)
{
    const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    writeBytes(bytes, 2);
}

void SwfWriter::writeU32(uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    writeBytes(bytes, 4);
}

void SwfWriter::writeBits(uint32_t value, int32_t count)
{
    for (int32_t bit = count - 1; bit >= 0; --bit) {
        m_bitBuffer = m_bitBuffer << 1 | ((value >> bit) & 1);
        if (--m_bitsFree == 0) {
            const uint8_t byte = uint8_t(m_bitBuffer);
            // The bit state is reset before the append: writeBytes calls flushBits, which would
            // otherwise emit this same byte a second time.
            m_bitsFree = 8;
            m_bitBuffer = 0;
            writeBytes(&byte, 1);
        }
    }
}

void SwfWriter::flushBits()
{
    if (m_bitsFree == 8)
        return;
    // Pending bits 101 leave five free, so the byte becomes 10100000.
    const uint8_t byte = uint8_t(m_bitBuffer << m_bitsFree);
    m_bitsFree = 8;
    m_bitBuffer = 0;
    writeBytes(&byte, 1);
}

void SwfWriter::writeRect(const SRECT& rect)
{
    int32_t bits = kMinimumRectBits;
    // The four fields share one width: 0 to 20000 on both axes needs 16, so 5 + 64 bits are padded
    // to 9 bytes.
    for (int32_t value : {rect.xmin, rect.xmax, rect.ymin, rect.ymax})
        bits = std::max(bits, signedBitCount(value));
    writeBits(uint32_t(bits), 5);
    for (int32_t value : {rect.xmin, rect.xmax, rect.ymin, rect.ymax})
        writeBits(uint32_t(value), bits);
    flushBits();
}

int32_t SwfWriter::writeMovieHeader(uint8_t version, int32_t frameTwips, uint16_t frameCount)
{
    const uint8_t signature[] = {'F', 'W', 'S', version};
    writeBytes(signature, 4);
    writeU32(0);
    writeRect(SRECT{0, frameTwips, 0, frameTwips});
    const int32_t rateOffset = m_length;
    writeU16(kFrameRate12);
    writeU16(frameCount);
    return rateOffset;
}

void SwfWriter::openTag(int32_t code, bool longForm)
{
    flushBits();
    m_tagCode = code;
    m_tagStart = m_length;
    m_tagLong = longForm;
    writeZeros(longForm ? 6 : 2);
}

void SwfWriter::closeTag()
{
    flushBits();
    if (m_tagCode < 0 || m_tagStart > m_length)
        return;
    const int32_t headerBytes = m_tagLong ? 6 : 2;
    const int32_t body = m_length - m_tagStart - headerBytes;
    // The body is negative when the header's reserve found no room; the tag is then given up.
    if (body < 0) {
        m_tagCode = -1;
        return;
    }
    if (m_tagLong) {
        patchU16(m_tagStart, uint16_t(m_tagCode * 64 + 63));
        patchU32(m_tagStart + 2, uint32_t(body));
    } else {
        // The code sits above six length bits: code 9 with a 3-byte body gives 579, stored as 43
        // 02 in hex. A length field of 63 marks the long form.
        patchU16(m_tagStart, uint16_t(m_tagCode * 64 + body));
    }
    m_tagCode = -1;
}

void SwfWriter::patchU16(int32_t offset, uint16_t value)
{
    if (offset < 0 || offset + 2 > m_length)
        return;
    m_data[offset] = uint8_t(value);
    m_data[offset + 1] = uint8_t(value >> 8);
}

void SwfWriter::patchU32(int32_t offset, uint32_t value)
{
    if (offset < 0 || offset + 4 > m_length)
        return;
    for (int32_t i = 0; i < 4; ++i)
        m_data[offset + i] = uint8_t(value >> (8 * i));
}

} // namespace coreplayer
