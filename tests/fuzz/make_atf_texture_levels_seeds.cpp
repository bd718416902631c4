// Writes the seed corpus of the ATF texture levels fuzzer: raw block files
// (2D, cube, with alpha, one without its DXT part) and raw 4-4-4-4 and
// 5-6-5 files, each behind the three bytes that choose a texture and a
// device they fit.

#include <algorithm>
#include <string>
#include <vector>

#include "SeedFolder.h"
#include "player/gpu/texture/AtfFileWriter.h"

namespace {

using testimages::AtfFile;
using testimages::Bytes;

Bytes pattern(size_t size, uint8_t seed)
{
    Bytes b(size);
    for (size_t i = 0; i < size; ++i)
        b[i] = uint8_t((seed + i * 13) | 1);
    return b;
}

// Code 3, or 5 with alpha: DXT, PVRTC and ETC1 blocks stored raw.
AtfFile blockFile(int32_t log2Size, int32_t levels, bool alpha, bool cube, bool withDxt)
{
    AtfFile f;
    f.format = alpha ? 5 : 3;
    f.cube = cube;
    f.log2Width = f.log2Height = log2Size;
    f.levels = levels;
    for (int32_t face = 0; face < (cube ? 6 : 1); ++face) {
        for (int32_t j = 0; j < levels; ++j) {
            const size_t side = size_t(std::max(1, (1 << log2Size) >> j));
            const size_t blocks = ((side + 3) / 4) * ((side + 3) / 4);
            const size_t pvrtc = (std::max<size_t>(8, side) / 4) * (std::max<size_t>(8, side) / 4);
            f.subBlocks.push_back(withDxt ? pattern(blocks * (alpha ? 16 : 8), uint8_t(j)) : Bytes{});
            f.subBlocks.push_back(pattern(pvrtc * 8, uint8_t(j + 100)));
            f.subBlocks.push_back(pattern(blocks * 8 * (alpha ? 2 : 1), uint8_t(j + 200)));
        }
    }
    return f;
}

AtfFile pixelFile(uint8_t code, int32_t log2Size, int32_t levels)
{
    AtfFile f;
    f.format = code;
    f.log2Width = f.log2Height = log2Size;
    f.levels = levels;
    for (int32_t j = 0; j < levels; ++j) {
        const size_t side = size_t(std::max(1, (1 << log2Size) >> j));
        f.subBlocks.push_back(pattern(side * side * 2, uint8_t(j)));
    }
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    // Choice byte: bit 0 cube, bits 1-3 the format's index (0 bgra, 1
    // compressed, 2 compressedAlpha, 3 565, 4 4444), 0x10 strict formats,
    // 0x20 strict levels, 0x40 storage; then the families; then the sides.
    const struct {
        uint8_t choice;
        uint8_t support;
        uint8_t sides;
        AtfFile file;
    } seeds[] = {
        {0x02, 0x11, 0x1b, blockFile(3, 2, false, false, true)},
        {0x34, 0x11, 0x1b, blockFile(3, 1, true, false, true)},
        {0x04, 0x31, 0x1b, blockFile(3, 1, true, false, false)},
        {0x43, 0x11, 0x12, blockFile(2, 2, false, true, true)},
        {0x48, 0x00, 0x12, pixelFile(7, 2, 3)},
        {0x46, 0x00, 0x09, pixelFile(9, 1, 2)},
    };
    int index = 0;
    for (const auto& seed : seeds) {
        std::string bytes = {char(seed.choice), char(seed.support), char(seed.sides)};
        const Bytes file = seed.file.bytes();
        bytes.append(file.begin(), file.end());
        if (!fuzzseeds::writeSeed(folder, index++, bytes))
            return 1;
    }
    return 0;
}
