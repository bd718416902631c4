#pragma once

// The growable little-endian buffer in which every debugger message is
// built, and in which the connection gathers the bytes it has received.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace coreplayer {

class DataRecorder {
public:
    static constexpr int32_t kInitialCapacity = 1024;

    DataRecorder();
    DataRecorder(const DataRecorder&) = delete;
    DataRecorder& operator=(const DataRecorder&) = delete;

    void appendByte(uint8_t value);
    void appendU16(uint16_t value);
    void appendU32(uint32_t value);
    void appendU64(uint64_t value);
    void appendBytes(const uint8_t* bytes, size_t count);
    // The text and its 0 byte; a null text is the 0 byte alone.
    void appendText(const char* text);
    void appendText(std::string_view text);
    void appendDouble(double value);
    // Drops the first count bytes and moves the rest to the start.
    void removeFront(size_t count);
    // Zeroes what was written and starts again.
    void reset();

    const uint8_t* data() const { return m_bytes.get(); }
    size_t length() const { return size_t(m_length); }
    int32_t capacity() const { return m_capacity; }

private:
    // Room for needed more bytes: the block grows to needed + twice the
    // length + 8 KiB, so a message built a field at a time copies seldom.
    void reserve(size_t needed);

    std::unique_ptr<uint8_t[]> m_bytes;
    int32_t m_capacity = 0;
    int32_t m_length = 0;
};

} // namespace coreplayer
