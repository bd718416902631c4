#pragma once

// Reads the fields of one incoming message in order. A read past the end
// sets the error flag and yields 0 or the empty text, and the handler goes
// on with those values, as the debugger's peers expect of short messages.

#include <cstddef>
#include <cstdint>
#include <string>

namespace coreplayer {

class DebuggerPayloadReader {
public:
    DebuggerPayloadReader(const uint8_t* bytes, size_t length) : m_bytes(bytes), m_length(length) {}

    uint8_t readByte();
    uint16_t readU16();
    uint32_t readU32();
    uint64_t readU64();
    // Up to the 0 byte, or to the end when there is none.
    std::string readText();
    void skip(size_t count);

    bool atEnd() const { return m_at >= m_length; }
    size_t remaining() const { return m_length - m_at; }
    bool failed() const { return m_failed; }

private:
    uint64_t readLittleEndian(size_t width);

    const uint8_t* m_bytes;
    size_t m_length;
    size_t m_at = 0;
    bool m_failed = false;
};

} // namespace coreplayer
