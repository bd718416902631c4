/*
 * Answers format questions from one table indexed by format id, and works out mip counts and
 * memory estimates for textures.
 */
#include "player/gpu/device3d/DeviceTextureFormats.h"

#include <bit>

namespace coreplayer::device3d {

namespace {

// Each row sits at the index equal to its id, because lookup is by position; keep that order when
// adding rows.
constexpr TextureFormatRow kRows[kFormatRows] = {
    {0, 0, 0, 0, 0, 0, 0},    {1, 4, 0, 1, 0, 1, 1},     {2, 8, 3, 1, 0, 1, 2},    {3, 8, 2, 1, 5, 1, 3},
    {4, 16, 2, 1, 0, 1, 4},   {5, 4, 2, 1, 4, 1, 5},     {6, 8, 0, 0, 1, 4, 6},    {7, 4, 2, 1, 5, 1, 7},
    {8, 16, 0, 0, 2, 4, 8},   {9, 2, 0, 1, 0, 1, 9},     {10, 2, 0, 1, 0, 1, 10},  {11, 4, 2, 0, 0, 1, 1},
    {12, 8, 2, 0, 1, 4, 6},   {13, 16, 2, 0, 2, 4, 8},   {14, 16, 2, 0, 6, 4, 14}, {15, 16, 2, 0, 6, 4, 14},
    {16, 0, 0, 0, 0, 0, 0},
};

} // namespace

const TextureFormatRow& textureFormat(int32_t id)
{
    return id >= 0 && id < kFormatRows ? kRows[id] : kRows[0];
}

int32_t mipLevelCount(uint32_t a, uint32_t b, uint32_t c)
{
    // The OR has the bit length of the largest size: 256 and 100 give 9 levels, 256 down to 1.
    return int32_t(std::bit_width(a | b | c));
}

uint64_t textureMemoryEstimate(uint32_t width, uint32_t height, int32_t format, bool noMipmaps)
{
    const TextureFormatRow& row = textureFormat(format);
    // Rows 0 and 16 have block size 0 and would divide by zero below.
    if (row.blockSize == 0)
        return 0;
    const uint64_t d = uint64_t(row.blockSize);
    // Sizes round up to whole blocks: 10 x 10 in format 6 is 3 x 3 blocks of 8 bytes, so 72 bytes,
    // or 108 with mipmaps.
    const uint64_t blocks = ((uint64_t(width) + d - 1) / d) * ((uint64_t(height) + d - 1) / d);
    const uint64_t size = blocks * uint64_t(row.bytes);
    return noMipmaps ? size : size + size / 2;
}

bool atfFormatMatches(int32_t format, int32_t atfCode)
{
    switch (format) {
    case kBgra:
    case kBgraSrgb:
        return atfCode == 0 || atfCode == 1;
    case kCompressed:
    case kCompressedSrgb:
        return atfCode == 2 || atfCode == 3 || atfCode == 12;
    case kCompressedAlpha:
    case kCompressedAlphaSrgb:
        return atfCode == 4 || atfCode == 5 || atfCode == 13;
    default:
        return false;
    }
}

} // namespace coreplayer::device3d
