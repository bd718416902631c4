#pragma once

// Bytes a sink collects whole: each growth leaves room for the next chunks,
// and a failed growth keeps what was there.

#include <cstdint>

namespace coreplayer {

class GrowingBuffer {
public:
    // Room past the new length that a growth adds.
    static constexpr int32_t kSlack = 2049;

    GrowingBuffer() = default;
    ~GrowingBuffer();
    GrowingBuffer(const GrowingBuffer&) = delete;
    GrowingBuffer& operator=(const GrowingBuffer&) = delete;

    // False when memory is short or the length would pass 2^31 - 1.
    bool append(const uint8_t* data, int32_t n);
    // A NUL after the bytes (room for it is always kept).
    bool terminate();
    const uint8_t* data() const { return m_data; }
    int32_t length() const { return m_length; }

private:
    uint8_t* m_data = nullptr;
    int32_t m_length = 0;
    int32_t m_capacity = 0;
};

} // namespace coreplayer
