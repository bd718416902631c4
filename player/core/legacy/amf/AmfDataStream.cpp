/*
 * Moves a position through one byte buffer that is either owned and growable or borrowed from a
 * caller. Writes funnel through writeBytes and ensure, reads through take, so bounds and errors
 * are handled in those places. Start with initWriter or initReader; either one discards the
 * earlier buffer, position and error. For a writer m_length is the allocated size, and the bytes
 * written so far end at m_position.
 */
#include "player/core/legacy/amf/AmfDataStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "player/core/vm/Amf0Bytes.h"
#include "player/core/vm/Amf0Marker.h"

namespace coreplayer {

namespace {

constexpr int32_t kDoublingLimit = 65536;
constexpr int32_t kGrowthStep = 65536;
constexpr int32_t kSmallestBuffer = 256;
constexpr int32_t kSlack = 1024;

} // namespace

void AmfDataStream::initWriter()
{
    destroy();
    m_ownsBuffer = true;
}

void AmfDataStream::initReader(const uint8_t* bytes, int32_t length)
{
    destroy();
    // The cast only lets both modes share one field. The bytes stay the caller's and must outlive
    // the reads; with m_ownsBuffer false, destroy does not free them, and ensure and patchU32
    // refuse to write.
    m_buffer = const_cast<uint8_t*>(bytes);
    m_length = length;
}

// The growth limit is left as it was, so it carries over to the next initWriter.
void AmfDataStream::destroy()
{
    if (m_ownsBuffer)
        std::free(m_buffer);
    m_buffer = nullptr;
    m_ownsBuffer = false;
    m_error = false;
    m_position = 0;
    m_length = 0;
    m_tagType = 0;
}

bool AmfDataStream::ensure(int32_t n)
{
    if (!m_ownsBuffer || n < 0) {
        m_error = true;
        return false;
    }
    // The sum is taken in 64 bits, since a position near INT32_MAX plus n would overflow 32.
    const int64_t needed = int64_t(m_position) + n;
    if (needed <= m_length)
        return true;
    // Sizes double up to 65536 and then rise by 65536: 256 becomes 512, 65536 becomes 131072, and
    // 131072 becomes 196608. A single large item overrides this: at position 250 of 256, 1000 more
    // bytes need 1250, which 512 does not cover, so 1250 + 1024 = 2274 are asked for.
    int64_t size = m_length <= kDoublingLimit ? int64_t(m_length) * 2 : int64_t(m_length) + kGrowthStep;
    if (size < kSmallestBuffer)
        size = kSmallestBuffer;
    if (size < needed)
        size = needed + kSlack;
    // Near the limit the spare room is given up and just the needed bytes are tried; the write
    // fails only if those exceed the limit too.
    if (size > m_growthLimit)
        size = needed;
    void* grown = size <= m_growthLimit ? std::realloc(m_buffer, size_t(size)) : nullptr;
    // A failed realloc leaves the old block alive, and m_buffer still points to it, so destroy can
    // free it later.
    if (!grown) {
        m_error = true;
        return false;
    }
    m_buffer = static_cast<uint8_t*>(grown);
    m_length = int32_t(size);
    return true;
}

void AmfDataStream::writeBytes(const void* bytes, int32_t count)
{
    if (count == 0 || !ensure(count))
        return;
    std::memcpy(m_buffer + m_position, bytes, size_t(count));
    m_position += count;
}

void AmfDataStream::writeU8(uint8_t value)
{
    writeBytes(&value, 1);
}

void AmfDataStream::writeU16(uint16_t value)
{
    uint8_t bytes[2];
    Amf0Bytes::storeU16(bytes, value);
    writeBytes(bytes, 2);
}

void AmfDataStream::writeU32(uint32_t value)
{
    uint8_t bytes[4];
    Amf0Bytes::storeU32(bytes, value);
    writeBytes(bytes, 4);
}

void AmfDataStream::writeDouble(double value)
{
    uint8_t bytes[8];
    Amf0Bytes::storeDouble(bytes, value);
    writeBytes(bytes, 8);
}

void AmfDataStream::writeString(const std::string& utf8, uint8_t marker)
{
    if (marker == Amf0Marker::kString)
        writeU16(uint16_t(utf8.size()));
    else if (marker == Amf0Marker::kLongString)
        writeU32(uint32_t(utf8.size()));
    else
        return;
    writeBytes(utf8.data(), int32_t(utf8.size()));
}

void AmfDataStream::patchU32(int32_t at, uint32_t value)
{
    if (m_ownsBuffer && at >= 0 && int64_t(at) + 4 <= m_position)
        Amf0Bytes::storeU32(m_buffer + at, value);
}

const uint8_t* AmfDataStream::take(int32_t count)
{
    // A negative position can come from setPosition and is refused like a read past the end. The
    // position still moves on, held at INT32_MAX so that it cannot wrap.
    if (int64_t(m_position) + count > m_length || m_position < 0) {
        m_error = true;
        m_position = int32_t(std::min<int64_t>(int64_t(m_position) + count, INT32_MAX));
        return nullptr;
    }
    const uint8_t* at = m_buffer + m_position;
    m_position += count;
    return at;
}

uint8_t AmfDataStream::readU8()
{
    const uint8_t* at = take(1);
    return at ? at[0] : 0;
}

uint16_t AmfDataStream::readU16()
{
    const uint8_t* at = take(2);
    return at ? Amf0Bytes::loadU16(at) : 0;
}

uint32_t AmfDataStream::readU32()
{
    const uint8_t* at = take(4);
    return at ? Amf0Bytes::loadU32(at) : 0;
}

double AmfDataStream::readDouble()
{
    const uint8_t* at = take(8);
    return at ? Amf0Bytes::loadDouble(at) : 0;
}

std::string AmfDataStream::readString(uint8_t marker)
{
    const uint32_t length = marker == Amf0Marker::kString ? readU16() : readU32();
    if (m_error)
        return {};
    if (length > uint32_t(INT32_MAX)) {
        m_error = true;
        return {};
    }
    const uint8_t* at = take(int32_t(length));
    return at ? std::string(reinterpret_cast<const char*>(at), length) : std::string();
}

// Writes a zeroed header as a placeholder and remembers where it starts; endTag fills it in once
// the body's length is known. There is one set of tag fields, so tags cannot nest.
void AmfDataStream::beginTag(int32_t type, bool longHeader)
{
    m_tagType = type;
    m_tagStart = m_position;
    m_tagLong = longHeader;
    writeU16(0);
    if (longHeader)
        writeU32(0);
}

void AmfDataStream::endTag()
{
    if (m_error || !m_buffer) {
        m_tagType = 0;
        return;
    }
    const int32_t headerSize = m_tagLong ? 6 : 2;
    const int64_t length = int64_t(m_position) - m_tagStart - headerSize;
    // Length 63 is refused as well as longer ones, because 63 in the low six bits announces a
    // 32-bit length. The longest short tag is thus 62 bytes.
    if (length < 0 || (!m_tagLong && length >= kShortTagLength)) {
        // A short header cannot hold the length: the tag is cut.
        m_error = true;
        m_tagType = 0;
        return;
    }
    // Type 1 with 10 bytes gives 64 + 10 = 74 in a short header; in a long one the word is 64 + 63
    // = 127 and the 10 follows as a u32.
    const uint32_t type = uint32_t(m_tagType) * 64;
    if (m_tagLong) {
        Amf0Bytes::storeU16(m_buffer + m_tagStart, uint16_t(type + kShortTagLength));
        Amf0Bytes::storeU32(m_buffer + m_tagStart + 2, uint32_t(length));
    } else {
        Amf0Bytes::storeU16(m_buffer + m_tagStart, uint16_t(type + uint32_t(length)));
    }
    m_tagType = 0;
}

int32_t AmfDataStream::readTagHeader(uint32_t& length)
{
    // Undoes endTag's packing: 74 & 63 is length 10 and 74 >> 6 is type 1, while 127 yields 63 and
    // sends the read on to the u32.
    const uint16_t header = readU16();
    length = header & kShortTagLength;
    if (length == kShortTagLength)
        length = readU32();
    return m_error ? -1 : header >> 6;
}

} // namespace coreplayer
