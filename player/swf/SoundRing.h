#pragma once

// The bytes of an MP3 stream between their arrival and the frames cut from
// them: a ring of fixed size. A write that does not fit writes nothing.

#include <cstdint>
#include <vector>

namespace coreplayer {

class SoundRing {
public:
    static constexpr int32_t kCapacity = 10000;

    SoundRing() : m_data(kCapacity) {}

    int32_t held() const { return m_held; }
    bool write(const uint8_t* bytes, int32_t n);
    // Up to n bytes from offset on past the read position; the count copied.
    int32_t peek(uint8_t* into, int32_t n, int32_t offset = 0) const;
    int32_t read(uint8_t* into, int32_t n);
    void skip(int32_t n);

private:
    std::vector<uint8_t> m_data;
    int32_t m_readAt = 0;
    int32_t m_held = 0;
};

} // namespace coreplayer
