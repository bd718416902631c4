/*
 * Reads the fields of a movie's tags from a shared data block, keeping a position, the current
 * tag's end and an error flag. Byte reads move the position directly, while bit reads draw on a
 * 32-bit buffer refilled four bytes at a time. A packed record therefore starts with resetBits and
 * ends with alignToByte, which returns the whole bytes it did not use. Failing reads set the error
 * flag, and attaching new data clears it.
 */
#include "player/swf/SwfStream.h"

#include <algorithm>

#include "player/core/util/CStrings.h"
#include "player/media/CSoundChannel.h"

namespace coreplayer {

void SwfStream::dropBlock()
{
    if (m_block)
        m_block->release();
    m_block = nullptr;
}

void SwfStream::attachRaw(const uint8_t* bytes, int32_t position, int32_t length)
{
    // The block does not own these bytes, so they must outlive its readers.
    SwfDataBlock* block = SwfDataBlock::create(const_cast<uint8_t*>(bytes), length < 0 ? SwfDataBlock::kUnbounded : length);
    dropBlock();
    m_block = block;
    m_position = position;
    m_tagEnd = length < 0 ? kOpenEnd : length;
    m_error = false;
    resetBits();
}

void SwfStream::attachBlock(SwfDataBlock* block, int32_t position, int32_t end)
{
    shareBlock(block);
    m_position = position;
    m_tagEnd = end < 0 ? kOpenEnd : end;
    // An end beyond the block is cut to its length: end 500 over 300 bytes gives a tag end of 300.
    // An unbounded block leaves the end as given.
    if (block && block->length != SwfDataBlock::kUnbounded && block->length < m_tagEnd)
        m_tagEnd = block->length;
    m_error = false;
    resetBits();
}

void SwfStream::shareBlock(SwfDataBlock* block)
{
    // Taking the new reference first keeps the block alive when it is the one already attached and
    // this stream holds its last reference.
    if (block)
        block->addRef();
    dropBlock();
    m_block = block;
}

// Returns the tag code; m_tagEnd and m_tagCode change only on success. kTagIncomplete leaves the
// position at the header's start, so the call can be repeated once limit has grown.
int SwfStream::readTagHeader(int32_t limit, int32_t* lengthOut)
{
    if (entryCheckFails()) {
        m_error = true;
        return kTagBad;
    }
    m_tagStart = m_position;
    if (static_cast<int64_t>(limit) - m_position < 2)
        return kTagIncomplete;
    // Ten bits of code above six of length: 0x0043 is code 1 with 3 bytes, while a length of 0x3f
    // announces a 32-bit length after the word.
    const uint16_t word = readU16();
    const uint16_t code = word >> 6;
    int64_t length = word & 0x3f;
    if (length == 0x3f) {
        if (static_cast<int64_t>(limit) - m_position < 4) {
            m_position = m_tagStart;
            return kTagIncomplete;
        }
        const uint32_t longLength = readU32();
        if (longLength & 0x80000000u)
            return kTagBad;
        length = longLength;
    }
    if (m_error)
        return kTagBad;
    const int64_t end = m_position + length;
    if (end > limit) {
        m_position = m_tagStart;
        return kTagIncomplete;
    }
    m_tagEnd = static_cast<int32_t>(end);
    if (lengthOut)
        *lengthOut = static_cast<int32_t>(length);
    m_tagCode = code;
    return code;
}

int32_t SwfStream::readBytes(void* destination, int32_t n)
{
    // Clipped to the tag, so asking for 10 bytes with 4 left copies 4 without an error. Running
    // past the data itself is an error and copies nothing.
    n = std::min(n, m_tagEnd - m_position);
    if (n <= 0)
        return 0;
    if (m_error || m_position < 0 || static_cast<int64_t>(m_position) + n > dataLength()) {
        m_error = true;
        return 0;
    }
    std::memcpy(destination, m_block->data + m_position, static_cast<size_t>(n));
    m_position += n;
    return n;
}

// The result points into the block, so it holds only while those bytes stay in place;
// SwfDataBlock::resize may free them.
const char* SwfStream::readString()
{
    if (m_error || m_position < 0 || pastData()) {
        m_error = true;
        return nullptr;
    }
    const int32_t start = m_position;
    const uint8_t* bytes = m_block ? m_block->data : nullptr;
    const int32_t length = dataLength();
    const void* nul = length > start ? std::memchr(bytes + start, 0, static_cast<size_t>(length - start)) : nullptr;
    if (!nul) {
        m_error = true;
        return nullptr;
    }
    m_position = static_cast<int32_t>(static_cast<const uint8_t*>(nul) - bytes) + 1;
    return reinterpret_cast<const char*>(bytes + start);
}

char* SwfStream::readStringCopy()
{
    const char* text = readString();
    return text ? duplicateCString(text) : nullptr;
}

void SwfStream::skip(int32_t n, bool allowNegativePosition)
{
    if (m_error || (m_position < 0 && !allowNegativePosition) || static_cast<int64_t>(m_position) + n > dataLength()) {
        m_error = true;
        return;
    }
    m_position += n;
}

// Loads four bytes with the first in the top bits. Bytes past the data read as zero without an
// error, because a record's last field may end inside a partly filled word.
void SwfStream::refillBits()
{
    const int32_t length = dataLength();
    if (m_position < 0 || m_position > length) {
        m_error = true;
        m_bitBuffer = 0;
    } else {
        uint32_t word = 0;
        for (int32_t i = 0; i < 4; ++i) {
            const int64_t at = static_cast<int64_t>(m_position) + i;
            word = word << 8 | (at < length ? m_block->data[at] : 0);
        }
        m_bitBuffer = word;
    }
    m_position += 4;
    m_bitCount = 32;
}

uint32_t SwfStream::readUBits(int32_t n)
{
    if (n <= 0)
        return 0;
    if (n > 32)
        n = 32;
    if (m_bitCount >= n) {
        const uint32_t result = n == 32 ? m_bitBuffer : m_bitBuffer >> (32 - n);
        m_bitBuffer = n == 32 ? 0 : m_bitBuffer << n;
        m_bitCount -= n;
        return result;
    }
    // The held bits become the high part: with 3 held and 10 wanted, 7 come from the new word and
    // 25 stay. The result is 64 bits wide because missing can be 32.
    uint64_t result = m_bitCount ? m_bitBuffer >> (32 - m_bitCount) : 0;
    const int32_t missing = n - m_bitCount;
    refillBits();
    result = result << missing | (m_bitBuffer >> (32 - missing));
    m_bitBuffer = missing == 32 ? 0 : m_bitBuffer << missing;
    m_bitCount = 32 - missing;
    return static_cast<uint32_t>(result);
}

int32_t SwfStream::readSBits(int32_t n)
{
    uint32_t value = readUBits(n);
    // Extends the sign bit upward: the 5 bits 11101 read as 29 and become -3. At 32 bits the cast
    // alone gives the sign.
    if (n > 0 && n < 32 && (value & (1u << (n - 1))))
        value |= ~((1u << n) - 1);
    return static_cast<int32_t>(value);
}

void SwfStream::alignToByte()
{
    // A rectangle with 15-bit fields takes 65 bits, so 12 bytes are loaded and 31 bits remain;
    // three steps back leave the position 9 bytes on. Up to 7 padding bits stay in the buffer,
    // which is why the next packed record must reset it.
    while (m_bitCount >= 8) {
        --m_position;
        m_bitCount -= 8;
    }
}

void SwfStream::readRect(SRECT& out)
{
    resetBits();
    const int32_t n = static_cast<int32_t>(readUBits(5));
    out.xmin = readSBits(n);
    out.xmax = readSBits(n);
    out.ymin = readSBits(n);
    out.ymax = readSBits(n);
    alignToByte();
}

void SwfStream::readMatrixFields(MATRIX& out)
{
    out.form = MATRIX::kFixed;
    if (readBit()) {
        const int32_t n = static_cast<int32_t>(readUBits(5));
        out.a = readSBits(n);
        out.d = readSBits(n);
    } else {
        // 1.0 in 16.16 fixed point, the scale of a matrix that stores none.
        out.a = 0x10000;
        out.d = 0x10000;
    }
    if (readBit()) {
        const int32_t n = static_cast<int32_t>(readUBits(5));
        out.b = readSBits(n);
        out.c = readSBits(n);
    } else {
        out.b = 0;
        out.c = 0;
    }
    const int32_t n = static_cast<int32_t>(readUBits(5));
    out.tx = readSBits(n);
    out.ty = readSBits(n);
}

void SwfStream::readMatrix(MATRIX& out)
{
    resetBits();
    readMatrixFields(out);
    alignToByte();
    // Tested only after alignment, since a refill moves the position ahead of the bits actually
    // used.
    if (pastData())
        m_error = true;
}

void SwfStream::readMatrixChecked(MATRIX& out)
{
    if (entryCheckFails()) {
        m_error = true;
        return;
    }
    readMatrix(out);
    if (m_position > m_tagEnd)
        m_error = true;
}

void SwfStream::readColorTransform(ColorTransform& out, bool withAlpha)
{
    resetBits();
    const uint32_t flags = readUBits(2);
    const int32_t n = static_cast<int32_t>(readUBits(4));
    out.flags = static_cast<int32_t>(flags);
    out.alpha = ColorTransform::Pair{};
    ColorTransform::Pair* channels[4] = {&out.red, &out.green, &out.blue, &out.alpha};
    const int count = withAlpha ? 4 : 3;
    // 256 is 1.0 in 8.8 fixed point. Where both are stored, the multipliers of all channels
    // precede the offsets.
    for (int i = 0; i < 3; ++i)
        channels[i]->multiplier = 256;
    if (flags & 1) {
        for (int i = 0; i < count; ++i)
            channels[i]->multiplier = static_cast<int16_t>(readSBits(n));
    }
    for (int i = 0; i < 3; ++i)
        channels[i]->offset = 0;
    if (flags & 2) {
        for (int i = 0; i < count; ++i)
            channels[i]->offset = static_cast<int16_t>(readSBits(n));
    }
    alignToByte();
}

void SwfStream::readColorTransformChecked(ColorTransform& out, bool withAlpha)
{
    if (entryCheckFails()) {
        m_error = true;
        return;
    }
    readColorTransform(out, withAlpha);
    if (pastData() || m_position > m_tagEnd)
        m_error = true;
}

uint32_t SwfStream::readRgb(bool withAlpha)
{
    const uint32_t red = readU8();
    const uint32_t green = readU8();
    const uint32_t blue = readU8();
    const uint32_t alpha = withAlpha ? readU8() : 0xff;
    return alpha << 24 | red << 16 | green << 8 | blue;
}

void SwfStream::readChannelColor(ChannelColor& out, bool withAlpha)
{
    out.red = readU8();
    out.green = readU8();
    out.blue = readU8();
    out.alpha = withAlpha ? readU8() : 255;
}

// Fields whose flag bit is clear keep the channel's earlier values. Without a channel the record
// is only stepped over: an envelope of 3 points skips 24 bytes.
void SwfStream::readSoundInfo(CSoundChannel* channel)
{
    const uint8_t flags = readU8();
    if (!channel) {
        if (flags & 1)
            skip(4);
        if (flags & 2)
            skip(4);
        if (flags & 4)
            skip(2);
        if (flags & 8)
            skip(8 * readU8());
        return;
    }
    channel->syncFlags = flags >> 4;
    if (flags & 1)
        channel->inPoint = readU32();
    if (flags & 2)
        channel->outPoint = readU32();
    if (flags & 4)
        channel->loops = readU16();
    if (flags & 8) {
        const uint8_t count = readU8();
        channel->envelopePointCount = count;
        const int kept = std::min<int>(count, CSoundChannel::kKeptEnvelopePoints);
        for (int i = 0; i < kept; ++i) {
            channel->envelope[i].position = readU32();
            channel->envelope[i].leftLevel = readU16();
            channel->envelope[i].rightLevel = readU16();
        }
    }
}

// Takes seven bits from each byte, lowest first, going on while the top bit is set: E5 8E 26 gives
// 624485. The position moves only on success.
uint32_t SwfStream::readEncodedU32()
{
    if (m_error || m_position < 0) {
        m_error = true;
        return 0;
    }
    const int32_t length = dataLength();
    uint32_t value = 0;
    int32_t at = m_position;
    for (int used = 0; used < 5; ++used, ++at) {
        if (at >= length) {
            m_error = true;
            return 0;
        }
        const uint8_t byte = m_block->data[at];
        // The fifth byte supplies bits 28 to 31 and ends the number whatever its top bit says.
        if (used == 4) {
            value |= static_cast<uint32_t>(byte & 0x0f) << 28;
            ++at;
            break;
        }
        value |= static_cast<uint32_t>(byte & 0x7f) << (7 * used);
        if (!(byte & 0x80)) {
            ++at;
            break;
        }
    }
    m_position = at;
    return value;
}

bool SwfStream::checkOffsetTable(int32_t count, uint32_t fontFlags)
{
    const int32_t width = (fontFlags & 0x08) ? 4 : 2;
    const int64_t length = dataLength();
    const int64_t tableEnd = static_cast<int64_t>(m_position) + static_cast<int64_t>(count) * width;
    bool sound = !m_error && m_position >= 0 && count >= 0 && tableEnd <= m_tagEnd && tableEnd < length;
    for (int32_t i = 0; sound && i < count; ++i) {
        const uint8_t* entry = m_block->data + m_position + static_cast<int64_t>(i) * width;
        uint32_t offset = entry[0] | entry[1] << 8;
        if (width == 4)
            offset |= static_cast<uint32_t>(entry[2]) << 16 | static_cast<uint32_t>(entry[3]) << 24;
        // Offsets count from the table's start: at position 100, three 2-byte entries end at 106,
        // so offset 6 points just past them. The position itself does not move.
        const int64_t target = m_position + static_cast<int64_t>(offset);
        sound = target < m_tagEnd && target < length;
    }
    if (!sound)
        m_error = true;
    return sound;
}

} // namespace coreplayer
