#pragma once

// A decoded video frame as a movie player hands it out: width by height
// pixels of four bytes, blue, green, red and alpha, rows without padding.
// Its bytes are read only while its base address is locked.

#include <cstdint>
#include <vector>

namespace host {

class PixelBuffer {
public:
    PixelBuffer(int32_t width, int32_t height, std::vector<uint8_t> bgra)
        : m_width(width), m_height(height), m_bytes(std::move(bgra))
    {
    }

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    void lockBaseAddress() { ++m_locks; }
    void unlockBaseAddress() { --m_locks; }
    bool locked() const { return m_locks > 0; }
    // Null while not locked.
    const uint8_t* baseAddress() const { return locked() ? m_bytes.data() : nullptr; }

private:
    int32_t m_width;
    int32_t m_height;
    std::vector<uint8_t> m_bytes;
    int32_t m_locks = 0;
};

} // namespace host
