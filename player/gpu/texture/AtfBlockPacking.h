#pragma once

// Packing of decoded ATF sub-image samples straight into the level being
// built: 32-bit or 16-bit pixels for the plain codes, endpoint fields of
// S3TC, ETC1, ETC2 and PVRTC blocks for the compressed ones. Samples are the
// channels c0, c1, c2 (, c3) in the memory order of the sub-image's pixel
// format (blue first for the BGR formats). Every write checks that what it
// touches lies inside the target; one that would not is skipped.

#include <cstdint>

#include "player/gpu/texture/AtfReader.h"

namespace coreplayer {

// A band of decoded sub-image rows: samples[4 * (x + y * width)] holds the
// channels of pixel (x, firstRow + y).
struct AtfSampleRows {
    const uint8_t* samples;
    int32_t width;
    int32_t imageHeight;
    // Of the sub-image's pixel format: 1 for gray.
    int32_t channels;
    // A multiple of 16 unless it is the band's only row.
    int32_t firstRow;
    int32_t rowCount;
};

// Packs the band macroblock by macroblock (16 x 16 pixels, clipped at the
// image's edges).
void packAtfRows(const AtfReader::PackTarget& target, const AtfSampleRows& rows);

// The PVRTC block that pixel (x, y) of a grid width x height in blocks
// lands in: bits of x and y interleaved (y lowest) while both have them,
// the rest of the longer side above.
uint32_t atfMortonIndex(uint32_t x, uint32_t y, uint32_t width, uint32_t height);

// The ETC2 forcing value (4 or 224) that makes the decoder see the overflow
// of a T, H or planar block, from the two field bits a and the next two bits
// below them.
uint8_t etc2ForcingValue(uint32_t a, uint32_t below);

} // namespace coreplayer
