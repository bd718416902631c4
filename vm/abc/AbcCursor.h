#pragma once

// Reads the primitive encodings of an ABC block (all little-endian) and never
// past the block's end: every byte of a variable-length integer is checked,
// and data may end exactly at the end of the block. A read that would run
// past the end answers false and leaves the cursor somewhere inside.

#include <cstdint>

namespace razuvez {

class AbcCursor {
public:
    AbcCursor(const uint8_t* position, const uint8_t* end) : m_position(position), m_end(end) {}

    const uint8_t* position() const { return m_position; }
    void setPosition(const uint8_t* position) { m_position = position; }
    const uint8_t* end() const { return m_end; }
    uint32_t bytesLeft() const { return uint32_t(m_end - m_position); }

    bool readByte(uint8_t& value);
    // Up to five bytes, seven bits each, low bits first; the fifth byte's bits
    // beyond 32 are dropped.
    bool readU32(uint32_t& value);
    // The same, refused at 2^30 or more.
    bool readU30(uint32_t& value);
    bool readDouble(double& value);
    // Steps over length bytes; start is where they begin.
    bool skip(uint32_t length, const uint8_t*& start);

private:
    const uint8_t* m_position;
    const uint8_t* const m_end;
};

} // namespace razuvez
