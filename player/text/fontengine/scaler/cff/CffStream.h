#pragma once

#include <cstdint>

#include "player/text/fontengine/font/FontTableReader.h"

namespace fontengine {

// Sequential big-endian reads over the 'CFF ' table. Read errors latch in the
// table reader's way; the position still advances, so that a cut structure
// ends its loops.
class CffStream {
public:
    CffStream(FontTableReader* reader, int32_t* error) : m_reader(reader), m_error(error) {}

    uint32_t readU8() { return m_reader->readU8(m_error, int64_t(advance(1))); }
    uint32_t readU16() { return m_reader->readU16(m_error, int64_t(advance(2))); }
    uint32_t readU32() { return m_reader->readU32(m_error, int64_t(advance(4))); }
    // An offset of 1 to 4 bytes, as INDEX offset arrays hold them.
    uint32_t readUnsigned(int32_t size);

    uint64_t position() const { return m_position; }
    void setPosition(uint64_t position) { m_position = position; }
    void skip(uint64_t n) { m_position += n; }

    FontTableReader* reader() const { return m_reader; }
    int32_t* error() const { return m_error; }

private:
    uint64_t advance(uint64_t n)
    {
        const uint64_t at = m_position;
        m_position += n;
        return at;
    }

    FontTableReader* m_reader;
    int32_t* m_error;
    uint64_t m_position = 0;
};

} // namespace fontengine
