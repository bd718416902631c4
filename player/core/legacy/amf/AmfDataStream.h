#pragma once

// The byte buffer under the older engine's AMF0 codec: a growable writer
// or a reader over a caller's bytes, big-endian integers and doubles,
// strings with 16- or 32-bit lengths, and the tag headers of local
// shared-object files (type × 64 + length, or type × 64 + 63 and a 32-bit
// length). A read past the end sets the error flag, moves on by the item's
// size and yields 0; a write that finds no room sets the same flag, which
// stays set, so that a caller never saves or sends a cut message.

#include <cstdint>
#include <string>

namespace coreplayer {

class AmfDataStream {
public:
    static constexpr uint32_t kShortTagLength = 63;

    AmfDataStream() = default;
    AmfDataStream(const AmfDataStream&) = delete;
    AmfDataStream& operator=(const AmfDataStream&) = delete;
    ~AmfDataStream() { destroy(); }

    void initWriter();
    void initReader(const uint8_t* bytes, int32_t length);
    void destroy();
    // The largest buffer a writer may grow to; the whole int32 range by default.
    void limitGrowth(int32_t bytes) { m_growthLimit = bytes; }

    bool error() const { return m_error; }
    void setError() { m_error = true; }
    bool isWriter() const { return m_ownsBuffer; }
    int32_t position() const { return m_position; }
    void setPosition(int32_t position) { m_position = position; }
    int32_t length() const { return m_length; }
    const uint8_t* data() const { return m_buffer; }

    // Room for n more bytes; false (and the error set) when there is none.
    bool ensure(int32_t n);
    void writeU8(uint8_t value);
    void writeU16(uint16_t value);
    void writeU32(uint32_t value);
    void writeDouble(double value);
    void writeBytes(const void* bytes, int32_t count);
    // A u16 length for marker 2, a u32 length for marker 12.
    void writeString(const std::string& utf8, uint8_t marker);
    // Overwrites four bytes written before.
    void patchU32(int32_t at, uint32_t value);

    uint8_t readU8();
    uint16_t readU16();
    uint32_t readU32();
    double readDouble();
    // The bytes of a u16-length (marker 2) or u32-length string; empty, with
    // the error set, when they run past the end.
    std::string readString(uint8_t marker);

    void beginTag(int32_t type, bool longHeader);
    void endTag();
    // The type, and the length into length; -1 on error.
    int32_t readTagHeader(uint32_t& length);

private:
    // The bytes at the read position, or null (error set, position moved on).
    const uint8_t* take(int32_t count);

    bool m_error = false;
    bool m_ownsBuffer = false;
    uint8_t* m_buffer = nullptr;
    int32_t m_position = 0;
    int32_t m_length = 0;
    int32_t m_tagType = 0;
    int32_t m_tagStart = 0;
    bool m_tagLong = false;
    int32_t m_growthLimit = INT32_MAX;
};

} // namespace coreplayer
