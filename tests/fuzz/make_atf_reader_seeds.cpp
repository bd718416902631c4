// Writes the seed corpus of the ATF reader's fuzzer: raw and coded files of
// the plain and block codes, short and extended headers, a cube map, with
// endpoint images from jxrlib's encoder and index streams from liblzma.

#include <string>
#include <vector>

#include "JxrLeakSuppressions.h"
#include "SeedFolder.h"
#include "player/gpu/texture/AtfTestFiles.h"

namespace {

using testimages::AtfFile;
using testimages::Bytes;

// Gives repeatable filler, so a rerun feeds the same bytes to the encoders: seed 1 yields 1, 14,
// 27 and so on, modulo 256. Because 13 is odd, the sequence repeats only after 256 bytes.
Bytes pattern(size_t size, uint8_t seed)
{
    Bytes b(size);
    for (size_t i = 0; i < size; ++i)
        b[i] = uint8_t(seed + i * 13);
    return b;
}

// Block codes: every sub-block of every part, raw parts at their size and
// coded ones as an LZMA stream or an endpoint image of the right format.
AtfFile blockFile(uint8_t code, int32_t version, bool cube)
{
    // Both log2 sides are 3, so the image is 8 by 8, with levels of side 8 and 4. Sub-blocks are
    // appended face by face, then level by level, and the order of the pushes is the order of the
    // parts in the file.
    AtfFile f;
    f.version = version;
    f.format = code;
    f.cube = cube;
    f.log2Width = f.log2Height = 3;
    f.levels = 2;
    // These codes store their blocks uncompressed; any other code passed here takes the LZMA and
    // JPEG XR path below.
    const bool raw = code == 3 || code == 5 || code == 11;
    for (int32_t face = 0; face < (cube ? 6 : 1); ++face)
        for (int32_t level = 0; level < 2; ++level) {
            const int32_t side = 8 >> level;
            const int32_t blocks = std::max(1, side / 4);
            // PVRTC data does not shrink below an 8 by 8 image, so this stays 2 on both levels,
            // while blocks goes from 2 to 1.
            const int32_t pvrtc = std::max(8, side) / 4;
            if (raw) {
                // Bytes per 4 by 4 block. At level 0 there are 4 blocks, so code 3 gets 32 bytes
                // and the others get 64.
                const size_t unit = code == 3 ? 8 : 16;
                f.subBlocks.push_back(pattern(size_t(blocks * blocks) * unit, 1));
                f.subBlocks.push_back(pattern(size_t(pvrtc * pvrtc) * 8, 2));
                f.subBlocks.push_back(pattern(size_t(blocks * blocks) * unit, 3));
                if (version >= 3)
                    f.subBlocks.push_back(pattern(size_t(blocks * blocks) * unit, 4));
                continue;
            }
            const Bytes index = testimages::lzmaSubBlock(pattern(size_t(blocks * blocks) * 4, 5));
            const Bytes flags = testimages::lzmaSubBlock(pattern(size_t(blocks * blocks), 6));
            // The image is twice as high as the block grid because each block contributes two
            // colours. With blocks = 2 it is 2 by 4 pixels of 2 bytes, which is the 16 bytes that
            // blocks * blocks * 4 asks for. The pattern size must change together with the
            // dimensions or the pixel size.
            const Bytes image565 =
                testimages::jxrSubBlock(0x0a, blocks, 2 * blocks, pattern(size_t(blocks * blocks) * 4, 7), 2);
            const Bytes image555 =
                testimages::jxrSubBlock(0x09, pvrtc, 2 * pvrtc, pattern(size_t(pvrtc * pvrtc) * 4, 8), 2);
            // Here a pixel takes 3 bytes, hence 6 bytes per block for its two colours.
            const Bytes image24 =
                testimages::jxrSubBlock(0x0c, blocks, 2 * blocks, pattern(size_t(blocks * blocks) * 6, 9), 3);
            f.subBlocks.insert(f.subBlocks.end(), {index, image565});
            f.subBlocks.insert(f.subBlocks.end(), {testimages::lzmaSubBlock(pattern(size_t(pvrtc * pvrtc), 6)),
                                                   testimages::lzmaSubBlock(pattern(size_t(pvrtc * pvrtc) * 4, 5)),
                                                   image555});
            const Bytes etc1 =
                testimages::jxrSubBlock(0x09, blocks, 2 * blocks, pattern(size_t(blocks * blocks) * 4, 10), 2);
            // A coded level holds eight sub-blocks up to this point, and eleven from version 3 on.
            f.subBlocks.insert(f.subBlocks.end(), {flags, index, etc1});
            if (version >= 3)
                f.subBlocks.insert(f.subBlocks.end(), {flags, index, image24});
        }
    return f;
}

// Makes a 16 by 8 file with a single sub-block. The unequal sides let a reader that swaps width
// and height show itself.
AtfFile plainFile(uint8_t code, int32_t version)
{
    AtfFile f;
    f.version = version;
    f.format = code;
    f.log2Width = 4;
    f.log2Height = 3;
    const int32_t w = 16, h = 8;
    switch (code) {
    case 0:
        f.subBlocks.push_back(testimages::jxrSubBlock(0x0c, w, h, pattern(size_t(w * h * 3), 1), 3));
        break;
    case 1:
    case 6:
        f.subBlocks.push_back(testimages::jxrSubBlock(0x0f, w, h, pattern(size_t(w * h * 4), 2), 4));
        break;
    case 8:
        f.subBlocks.push_back(testimages::jxrSubBlock(0x0a, w, h, pattern(size_t(w * h * 2), 3), 2));
        break;
    default:
        // The remaining codes are stored raw at 2 bytes per pixel, 256 bytes in all.
        f.subBlocks.push_back(pattern(size_t(w * h * 2), 4));
        break;
    }
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    std::vector<AtfFile> files;
    // Odd codes get version -1 and even ones version 2, so both kinds of header occur among the
    // plain files.
    for (uint8_t code : {0, 1, 6, 7, 8, 9})
        files.push_back(plainFile(code, code % 2 ? -1 : 2));
    for (uint8_t code : {2, 3, 5, 11})
        files.push_back(blockFile(code, 2, false));
    // Version 3 adds the last three sub-blocks to each level, and the cube below repeats its three
    // raw parts for 6 faces and 2 levels, 36 in all.
    files.push_back(blockFile(2, 3, false));
    files.push_back(blockFile(3, 0, true));
    int index = 0;
    for (const AtfFile& f : files) {
        const Bytes bytes = f.bytes();
        if (!fuzzseeds::writeSeed(folder, index++, std::string(bytes.begin(), bytes.end())))
            return 1;
    }
    return 0;
}
