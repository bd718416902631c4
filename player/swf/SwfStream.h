#pragma once

// The one reader of SWF records. It reads from a movie's shared bytes and
// never touches a byte outside them: a read past the data sets the sticky
// error flag and yields zero, so callers read a whole record and look at the
// flag once. The tag end bounds only the operations that say so.

#include <cstdint>
#include <cstring>

#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"
#include "player/geom/SRect.h"
#include "player/swf/SwfDataBlock.h"

namespace coreplayer {

struct CSoundChannel;

// One 16-bit channel each, in the order blue, green, red, alpha (0-255).
struct ChannelColor {
    uint16_t blue = 0;
    uint16_t green = 0;
    uint16_t red = 0;
    uint16_t alpha = 0;
};

class SwfStream {
public:
    // Tag end of a stream attached without a length.
    static constexpr int32_t kOpenEnd = 0x20000000;
    // readTagHeader's answers besides a code.
    static constexpr int kTagIncomplete = -1;
    static constexpr int kTagBad = -2;

    SwfStream() = default;
    ~SwfStream() { dropBlock(); }
    SwfStream(const SwfStream&) = delete;
    SwfStream& operator=(const SwfStream&) = delete;

    // Points the stream at raw bytes through a new block of its own; a
    // negative length leaves the data unbounded.
    void attachRaw(const uint8_t* bytes, int32_t position, int32_t length);
    void attachBlock(SwfDataBlock* block, int32_t position, int32_t end);
    // Holds another block without touching position, ends or flags.
    void shareBlock(SwfDataBlock* block);
    void resetBits()
    {
        m_bitBuffer = 0;
        m_bitCount = 0;
    }

    SwfDataBlock* block() const { return m_block; }
    // The holder slot of the block, for the data block operations that replace it.
    SwfDataBlock** blockSlot() { return &m_block; }
    int32_t dataLength() const { return m_block ? m_block->length : 0; }
    const uint8_t* data() const { return m_block ? m_block->data : nullptr; }
    int32_t position() const { return m_position; }
    void setPosition(int32_t position) { m_position = position; }
    int32_t tagStart() const { return m_tagStart; }
    int32_t tagEnd() const { return m_tagEnd; }
    void setTagEnd(int32_t end) { m_tagEnd = end; }
    uint16_t tagCode() const { return m_tagCode; }
    bool error() const { return m_error; }
    void setError() { m_error = true; }
    void clearError() { m_error = false; }

    // The code of the tag at the position, kTagIncomplete when the header or
    // body is not all within limit (position back at the tag start), kTagBad
    // on error.
    int readTagHeader(int32_t limit, int32_t* lengthOut);

    uint8_t readU8() { return static_cast<uint8_t>(readLittleEndian(1)); }
    uint16_t readU16() { return static_cast<uint16_t>(readLittleEndian(2)); }
    uint32_t readU32() { return readLittleEndian(4); }
    // Copies at most the rest of the tag; answers the count copied.
    int32_t readBytes(void* destination, int32_t n);
    // The NUL-terminated string in place, the position past its NUL; null on
    // error. The tag end does not bound it, and no byte before the data is
    // read, whatever the caller's position.
    const char* readString();
    // A copy the caller frees with TVgc::systemFree; null on error.
    char* readStringCopy();
    void skipString() { readString(); }
    void skip(int32_t n, bool allowNegativePosition = false);

    uint32_t readUBits(int32_t n);
    int32_t readSBits(int32_t n);
    uint32_t readBit() { return readUBits(1); }
    void alignToByte();

    void readRect(SRECT& out);
    void readMatrix(MATRIX& out);
    void readMatrixChecked(MATRIX& out);
    void readColorTransform(ColorTransform& out, bool withAlpha);
    void readColorTransformChecked(ColorTransform& out, bool withAlpha);
    // 0xAARRGGBB, alpha 0xff without alpha.
    uint32_t readRgb(bool withAlpha);
    void readChannelColor(ChannelColor& out, bool withAlpha);
    // Fills the channel, or with null only steps over the record.
    void readSoundInfo(CSoundChannel* channel);
    uint32_t readEncodedU32();
    // Whether the glyph offset table at the position is sound; the position
    // does not move.
    bool checkOffsetTable(int32_t count, uint32_t fontFlags);

private:
    uint32_t readLittleEndian(int32_t k)
    {
        if (m_error || m_position < 0 || static_cast<int64_t>(m_position) + k > dataLength()) {
            m_error = true;
            return 0;
        }
        const uint8_t* p = m_block->data + m_position;
        uint32_t value = 0;
        for (int32_t i = k - 1; i >= 0; --i)
            value = value << 8 | p[i];
        m_position += k;
        return value;
    }
    bool pastData() const { return m_position > dataLength(); }
    bool entryCheckFails() const { return m_error || m_position < 0 || pastData(); }
    void refillBits();
    void readMatrixFields(MATRIX& out);
    void dropBlock();

    SwfDataBlock* m_block = nullptr;
    int32_t m_position = 0;
    int32_t m_tagStart = 0;
    int32_t m_tagEnd = 0;
    uint16_t m_tagCode = 0;
    bool m_error = false;
    uint32_t m_bitBuffer = 0;
    int32_t m_bitCount = 0;
};

} // namespace coreplayer
