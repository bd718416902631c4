#pragma once

// The device's texture formats, by id (the script's format strings parse to
// these), and the size arithmetic that texture creation and uploads share.

#include <cstdint>

namespace coreplayer::device3d {

enum TextureFormat : int32_t {
    kFormatNone = 0,
    kBgra = 1,
    kRgbaHalfFloat = 2,
    kRgFloat = 3,
    kRgbaFloat = 4,
    kRFloat = 5,
    kCompressed = 6,
    kRgHalfFloat = 7,
    kCompressedAlpha = 8,
    kBgrPacked565 = 9,
    kBgraPacked4444 = 10,
    kBgraSrgb = 11,
    kCompressedSrgb = 12,
    kCompressedAlphaSrgb = 13,
    kCompressedYCoCgAlpha = 14,
    kCompressedYCoCgAlphaSrgb = 15,
};

struct TextureFormatRow {
    int32_t id;
    // Per pixel, or per 4 x 4 block for block formats.
    int32_t bytes;
    int32_t minimumProfile;
    uint8_t renderable;
    // Compared with the format nibble of a shader sampler.
    uint8_t readMode;
    int32_t blockSize;
    int32_t baseFormat;
};

constexpr int32_t kFormatRows = 17;

// Rows 0-16; any other id reads row 0.
const TextureFormatRow& textureFormat(int32_t id);
// Ids 1-15.
constexpr bool isStorageFormat(int32_t id) { return id >= 1 && id <= 15; }
// The formats whose creation counts in the compressed statistics.
constexpr bool isCountedCompressed(int32_t id)
{
    return id == kCompressed || id == kCompressedAlpha || id == kCompressedSrgb || id == kCompressedAlphaSrgb;
}

// True for 0 as well.
constexpr bool isPowerOfTwo(uint32_t v) { return (v & (v - 1)) == 0; }
// The bit length of a OR b OR c.
int32_t mipLevelCount(uint32_t a, uint32_t b = 0, uint32_t c = 0);
// Bytes of one level in the format, plus half again for the mip chain
// unless noMipmaps.
uint64_t textureMemoryEstimate(uint32_t width, uint32_t height, int32_t format, bool noMipmaps);
// Whether a texture of the format takes ATF data of the code.
bool atfFormatMatches(int32_t format, int32_t atfCode);

} // namespace coreplayer::device3d
