#pragma once

// The fields of a 64-bit shader sampler operand as the device keeps one per
// sampler: the program supplies the low bits, the script's sampler state
// the top twelve.

#include <cstdint>

namespace coreplayer::sampler_token {

constexpr uint8_t kSamplerType = 5;
// Special flag: the program leaves wrap, mip filter and filter to the state.
constexpr uint64_t kIgnoreSamplerBit = uint64_t(1) << 50;
constexpr uint64_t kStateBits = uint64_t(0xfff) << 52;

constexpr uint32_t field(uint64_t token, int32_t shift, uint32_t mask) { return uint32_t(token >> shift) & mask; }
constexpr uint64_t withField(uint64_t token, int32_t shift, uint64_t mask, uint64_t value)
{
    return (token & ~(mask << shift)) | ((value & mask) << shift);
}

constexpr uint32_t registerNumber(uint64_t token) { return field(token, 0, 0xffff); }
constexpr uint32_t lodBias(uint64_t token) { return field(token, 16, 0xff); }
constexpr uint32_t type(uint64_t token) { return field(token, 32, 0xff); }
constexpr uint32_t format(uint64_t token) { return field(token, 40, 0xf); }
constexpr uint32_t dimension(uint64_t token) { return field(token, 44, 0xf); }
constexpr uint32_t special(uint64_t token) { return field(token, 48, 0xf); }
constexpr uint32_t wrap(uint64_t token) { return field(token, 52, 0xf); }
constexpr uint32_t mipFilter(uint64_t token) { return field(token, 56, 0xf); }
constexpr uint32_t filter(uint64_t token) { return field(token, 60, 0xf); }

constexpr bool isUsed(uint64_t token) { return type(token) != 0; }
constexpr uint64_t withType(uint64_t token, uint32_t value) { return withField(token, 32, 0xff, value); }
constexpr uint64_t withFilter(uint64_t token, uint32_t value) { return withField(token, 60, 0xf, value); }
constexpr uint64_t withState(uint64_t token, uint32_t wrapMode, uint32_t filterMode, uint32_t mip)
{
    return withField(withField(withField(token, 52, 0xf, wrapMode), 56, 0xf, mip), 60, 0xf, filterMode);
}

// Bits lo..hi inclusive.
constexpr uint64_t bits(uint64_t token, int32_t lo, int32_t hi)
{
    const uint64_t width = uint64_t(hi - lo + 1);
    return width >= 64 ? token : (token >> lo) & ((uint64_t(1) << width) - 1);
}

} // namespace coreplayer::sampler_token
