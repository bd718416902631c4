#pragma once

// The big-endian integers and doubles of the AMF0 format, shared by the
// codecs over script-VM values and over older-engine values.

#include <cstdint>
#include <cstring>

namespace coreplayer::Amf0Bytes {

inline void storeU16(uint8_t* out, uint16_t value)
{
    out[0] = uint8_t(value >> 8);
    out[1] = uint8_t(value);
}

inline void storeU32(uint8_t* out, uint32_t value)
{
    out[0] = uint8_t(value >> 24);
    out[1] = uint8_t(value >> 16);
    out[2] = uint8_t(value >> 8);
    out[3] = uint8_t(value);
}

// The high 32 bits first, so the eight bytes are the big-endian double.
inline void storeDouble(uint8_t* out, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    storeU32(out, uint32_t(bits >> 32));
    storeU32(out + 4, uint32_t(bits));
}

inline uint16_t loadU16(const uint8_t* in)
{
    return uint16_t(in[0] << 8 | in[1]);
}

inline uint32_t loadU32(const uint8_t* in)
{
    return uint32_t(in[0]) << 24 | uint32_t(in[1]) << 16 | uint32_t(in[2]) << 8 | in[3];
}

inline double loadDouble(const uint8_t* in)
{
    const uint64_t bits = uint64_t(loadU32(in)) << 32 | loadU32(in + 4);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace coreplayer::Amf0Bytes
