/*
 * Builds small ATF files in memory, decodes them with AtfReader for one target at a time, and
 * compares the result, the header words and the level bytes with hand-worked values or with what
 * the block decoders make of the same parts. The builders fill an AtfFile whose sub-blocks stand
 * in file order, so a test can clear, lengthen or drop one before bytes() writes the file out.
 * That order, face by face, level by level, then family by family, is what the sub-block indices
 * in the expectations rest on. Patterns and random seeds are fixed, so a failure repeats.
 */
#include "player/gpu/texture/AtfReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "AtfTestFiles.h"
#include "player/gpu/texture/BlockDecoders.h"

namespace coreplayer {
namespace {

using testimages::AtfFile;
using testimages::Bytes;

// High enough to pass both version gates the matrix pins, 30 for an extended header and 46 for
// version 3, so tests that keep this default pass or fail on their own subject.
constexpr int32_t kCeiling = 66;

// The reader is kept even when decoding fails, so the tests assert ok before they look at its
// output.
struct Decoded {
    std::unique_ptr<AtfReader> reader;
    bool ok = false;
};

// Callers often pass file.bytes() as a temporary, which is gone when their statement ends, so what
// they ask the reader afterwards has to come from its output and not from the input.
Decoded decodeAtf(const Bytes& file, int32_t target, int32_t ceiling = kCeiling, bool alphaCodes = true)
{
    Decoded d;
    d.reader = std::make_unique<AtfReader>(ceiling, file.data(), file.size(), alphaCodes);
    d.ok = d.reader->decode(target);
    return d;
}

// Seed 0 starts 1, 12, 23 and seed 1 starts 38, 49, 60. Both factors are odd, so 256 bytes in a
// row differ, and two different seeds differ at every position; a shifted or swapped part
// therefore shows up in a memcmp.
Bytes patterned(size_t size, uint8_t seed)
{
    Bytes b(size);
    for (size_t i = 0; i < size; ++i)
        b[i] = uint8_t(seed * 37 + i * 11 + 1);
    return b;
}

Bytes randomBytes(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes b(size);
    for (uint8_t& v : b)
        v = uint8_t(random());
    return b;
}

// Raw 5-6-5 levels (code 9) of a w x h texture, one sub-block a level.
AtfFile raw565(int32_t log2Width, int32_t log2Height, int32_t levels, int32_t version = -1)
{
    AtfFile f;
    f.version = version;
    f.format = 9;
    f.log2Width = log2Width;
    f.log2Height = log2Height;
    f.levels = levels;
    for (int32_t j = 0; j < levels; ++j) {
        // Each side halves on its own and stops at 1: 8 x 1 gives 8, 4, 2 and 1 pixels, or 16, 8,
        // 4 and 2 bytes. A fifth level is again 1 x 1, so the file with too many levels still
        // carries data for each.
        const size_t w = size_t(std::max(1, (1 << log2Width) >> j)), h = size_t(std::max(1, (1 << log2Height) >> j));
        f.subBlocks.push_back(patterned(w * h * 2, uint8_t(j)));
    }
    return f;
}

// A compressed file whose every sub-block is empty: a level of zeros.
AtfFile emptyCoded(uint8_t format, int32_t log2Size, int32_t levels, int32_t version)
{
    AtfFile f;
    f.version = version;
    f.format = format;
    f.log2Width = f.log2Height = log2Size;
    f.levels = levels;
    // DXT 2, PVRTC 3, ETC1 3 (and ETC2 3 or 4) sub-blocks for code 2 and 12.
    const int32_t count = 2 + 3 + 3 + (version >= 3 ? (format == 12 ? 4 : 3) : 0);
    // Version 2 gets 8 empty parts a level; version 3 gets 11, or 12 for code 12.
    for (int32_t j = 0; j < levels; ++j)
        for (int32_t i = 0; i < count; ++i)
            f.subBlocks.push_back({});
    return f;
}

TEST(AtfReaderTest, ValidationMatrix)
{
    AtfFile extendedV0 = raw565(1, 1, 1, 0);
    AtfFile extendedV2 = raw565(1, 1, 1, 2);
    AtfFile extendedV3 = raw565(1, 1, 1, 3);
    AtfFile code12v2 = emptyCoded(12, 2, 1, 2);
    AtfFile code12v3 = emptyCoded(12, 2, 1, 3);
    AtfFile code14 = emptyCoded(12, 2, 1, 3);
    // Written with code 12's twelve parts, so the code alone sets this file apart from the
    // accepted code12v3.
    code14.format = 14;
    AtfFile big1 = emptyCoded(2, 12, 1, 2);
    AtfFile big2 = emptyCoded(2, 12, 2, 2);
    AtfFile alpha4 = emptyCoded(2, 2, 1, 2);
    alpha4.format = 4;
    // Code 4 takes four DXT parts where code 2 takes two, so the list is rebuilt with ten empty
    // parts.
    alpha4.subBlocks.assign(4 + 3 + 3, {});
    AtfFile code7 = raw565(2, 1, 1);
    // The 4 x 2 level is 16 bytes long, which code 7 takes as exact; the copy below has 17.
    code7.format = 7;
    AtfFile code7Long = code7;
    code7Long.subBlocks[0].push_back(0);
    // The 4 x 4 level's length field says 32 bytes, but 31 follow it.
    Bytes truncated = raw565(2, 2, 1).bytes();
    truncated.pop_back();
    Bytes notAtf = raw565(1, 1, 1).bytes();
    notAtf[0] = 'B';

    struct Case {
        const char* name;
        Bytes file;
        int32_t target;
        int32_t ceiling;
        bool alphaCodes;
        bool accepted;
    };
    // Several limits are held from both sides: ceiling 29 against 30, 45 against 46, and 4 levels
    // against 5 for 8 x 1. Moving a limit in the reader means changing both of its rows.
    const Case cases[] = {
        {"six bytes", Bytes{'A', 'T', 'F', 0, 0, 0}, 0, kCeiling, true, false},
        {"no signature", notAtf, 0, kCeiling, true, false},
        {"short header", raw565(1, 1, 1).bytes(), 0, kCeiling, true, true},
        {"extended version 0, 3-byte lengths", extendedV0.bytes(), 0, kCeiling, true, true},
        {"extended version 2, 4-byte lengths", extendedV2.bytes(), 0, kCeiling, true, true},
        {"extended header under ceiling 29", extendedV2.bytes(), 0, 29, true, false},
        {"extended header at ceiling 30", extendedV2.bytes(), 0, 30, true, true},
        {"version 3 under ceiling 45", extendedV3.bytes(), 0, 45, true, false},
        {"version 3 at ceiling 46", extendedV3.bytes(), 0, 46, true, true},
        {"target 3 on version 2", emptyCoded(2, 2, 1, 2).bytes(), 3, kCeiling, true, false},
        {"target 3 on version 3", code12v3.bytes(), 3, kCeiling, true, true},
        {"code 12 in version 2", code12v2.bytes(), 0, kCeiling, true, false},
        {"code 12 in version 3", code12v3.bytes(), 0, kCeiling, true, true},
        {"code 14", code14.bytes(), 0, kCeiling, true, false},
        {"4096 x 4096 compressed, one level", big1.bytes(), 0, kCeiling, true, false},
        {"4096 x 4096 compressed, two levels", big2.bytes(), 0, kCeiling, true, true},
        {"8 x 1 with 4 levels", raw565(3, 0, 4).bytes(), 0, kCeiling, true, true},
        {"8 x 1 with 5 levels", raw565(3, 0, 5).bytes(), 0, kCeiling, true, false},
        {"exponent 13", raw565(13, 0, 1).bytes(), 0, kCeiling, true, false},
        {"no levels", raw565(1, 1, 0).bytes(), 0, kCeiling, true, false},
        {"code 4 with alpha codes allowed", alpha4.bytes(), 0, kCeiling, true, true},
        {"code 4 with alpha codes refused", alpha4.bytes(), 0, kCeiling, false, false},
        {"code 7, exact length", code7.bytes(), 0, kCeiling, true, true},
        {"code 7, one byte too many", code7Long.bytes(), 0, kCeiling, true, false},
        {"data shorter than its length", truncated, 0, kCeiling, true, false},
        {"target 8", raw565(1, 1, 1).bytes(), 8, kCeiling, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeAtf(c.file, c.target, c.ceiling, c.alphaCodes).ok, c.accepted);
    }
}

uint32_t wordAt(const uint8_t* at)
{
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

TEST(AtfReaderTest, OutputHeaderAndPlainLevels)
{
    const AtfFile file = raw565(2, 1, 2);
    const Decoded d = decodeAtf(file.bytes(), kAtfTargetDxt);
    ASSERT_TRUE(d.ok);
    const AtfReader& r = *d.reader;
    // Word 0 is the header's own 13 * 4 = 52 bytes; the height, 2, comes before the width, 4; word
    // 3 counts the levels below the top one; word 5 is the data after the header and word 6 the
    // bits a pixel. The 0x100 in the flags goes with several levels: the one-level files in the
    // later tests lack it.
    const uint32_t expected[13] = {52, 2, 4, 1, 0x13 | 0x10000 | 0x100, 16 + 4, 16, 0x1f, 0x3f, 0x1f, 0, 0, 1};
    ASSERT_EQ(r.outputSize(), 52u + 16 + 4);
    // The signature's slot in expected is a placeholder; its four characters are compared as bytes
    // at offset 44 below.
    for (int32_t w = 0; w < 13; ++w)
        if (w != kAtfWordSignature)
            EXPECT_EQ(r.headerWord(w), expected[w]) << "word " << w;
    EXPECT_EQ(0, std::memcmp(r.output() + 44, "PVR!", 4));
    EXPECT_EQ(0, std::memcmp(r.levelData(0, 0), file.subBlocks[0].data(), 16));
    EXPECT_EQ(0, std::memcmp(r.levelData(1, 0), file.subBlocks[1].data(), 4));
    EXPECT_EQ(r.levelData(2, 0), nullptr);
}

// Code 3 stores each family's blocks raw: DXT, PVRTC, ETC1 in that order.
AtfFile rawBlocks(int32_t log2Size, int32_t levels, bool cube, uint8_t format = 3)
{
    AtfFile f;
    f.format = format;
    f.cube = cube;
    f.log2Width = f.log2Height = log2Size;
    f.levels = levels;
    // With alpha a DXT block grows to 16 bytes, and the ETC1 part holds two images of 8-byte
    // blocks, colour first and alpha after it. The PVRTC part stays one grid.
    const bool alpha = format == 5 || format == 11;
    for (int32_t face = 0; face < (cube ? 6 : 1); ++face)
        for (int32_t j = 0; j < levels; ++j) {
            const int32_t size = std::max(1, (1 << log2Size) >> j);
            const size_t blocks = size_t(std::max(1, size / 4)) * size_t(std::max(1, size / 4));
            // A PVRTC grid has at least 2 x 2 blocks: a 4 x 4 level takes 32 bytes here but a
            // single 8-byte DXT1 block.
            const size_t pvrtc = size_t(std::max(8, size) / 4) * size_t(std::max(8, size) / 4);
            // With up to three levels, the seeds leave 0 to 2, 4 to 6 or 8 to 10 when divided by
            // 16 for the three families, so no two sub-blocks share a pattern, even where + 200
            // wraps past 255.
            const uint8_t seed = uint8_t(face * 16 + j);
            f.subBlocks.push_back(patterned(blocks * (alpha ? 16 : 8), seed));
            f.subBlocks.push_back(patterned(pvrtc * 8, uint8_t(seed + 100)));
            f.subBlocks.push_back(patterned(blocks * (alpha ? 16 : 8), uint8_t(seed + 200)));
        }
    return f;
}

TEST(AtfReaderTest, CubeLevelsAreFaceMajor)
{
    // The 4 x 4, 2 x 2 and 1 x 1 levels take one 8-byte block each, so the areas are equal in size
    // and only their content shows a wrong order.
    const AtfFile file = rawBlocks(2, 3, true);
    const Decoded d = decodeAtf(file.bytes(), kAtfTargetDxt);
    ASSERT_TRUE(d.ok);
    const AtfReader& r = *d.reader;
    EXPECT_EQ(r.headerWord(kAtfWordFlags), 0x20u | 0x100 | 0x1000);
    EXPECT_EQ(r.outputSize(), 52u + 6 * 3 * 8);
    int32_t areas = 0;
    for (int32_t face = 0; face < 6; ++face)
        for (int32_t level = 0; level < 3; ++level) {
            SCOPED_TRACE(testing::Message() << "face " << face << " level " << level);
            const uint8_t* at = r.levelData(level, face);
            ASSERT_NE(at, nullptr);
            // Face 2, level 1 lies at 52 + 7 * 8 = 108. Its DXT part is sub-block 2 * 9 + 1 * 3 =
            // 21, as the file holds three parts a level and nine a face.
            EXPECT_EQ(size_t(at - r.output()), 52u + size_t(face * 3 + level) * 8);
            EXPECT_EQ(0, std::memcmp(at, file.subBlocks[size_t(face * 9 + level * 3)].data(), 8));
            ++areas;
        }
    EXPECT_EQ(areas, 18);
    EXPECT_EQ(r.levelData(3, 0), nullptr);
    EXPECT_EQ(r.levelData(0, 6), nullptr);
}

TEST(AtfReaderTest, EmptyPartsFlagTheirLevels)
{
    AtfFile file = rawBlocks(2, 2, false);
    file.subBlocks[0].clear();
    const Decoded dxt = decodeAtf(file.bytes(), kAtfTargetDxt);
    ASSERT_TRUE(dxt.ok);
    EXPECT_TRUE(dxt.reader->levelEmpty(0));
    EXPECT_FALSE(dxt.reader->levelEmpty(1));
    EXPECT_EQ(Bytes(dxt.reader->levelData(0, 0), dxt.reader->levelData(0, 0) + 8), Bytes(8, 0));
    // Emptiness is judged by the part the target reads: level 0 lacks its DXT part, but its PVRTC
    // part has data.
    const Decoded pvrtc = decodeAtf(file.bytes(), kAtfTargetPvrtc);
    ASSERT_TRUE(pvrtc.ok);
    EXPECT_FALSE(pvrtc.reader->levelEmpty(0));
    EXPECT_EQ(pvrtc.reader->headerWord(kAtfWordFlags), 0x19u | 0x200 | 0x10000 | 0x100);
}

TEST(AtfReaderTest, LengthsPastTheirRoomFail)
{
    AtfFile longPart = rawBlocks(2, 1, false);
    // Nine bytes for a level with room for eight.
    longPart.subBlocks[0].push_back(0);
    EXPECT_FALSE(decodeAtf(longPart.bytes(), kAtfTargetDxt).ok) << "a raw part larger than its level";
    EXPECT_TRUE(decodeAtf(longPart.bytes(), kAtfTargetPvrtc).ok) << "a skipped part is only stepped over";
    AtfFile missing = rawBlocks(2, 1, false);
    missing.subBlocks.pop_back();
    Bytes file = missing.bytes();
    // A length field that claims more than the file holds.
    file.insert(file.end(), {0xff, 0xff, 0xff});
    // The header's length counts what follows its first 6 bytes. Raising it by the three new bytes
    // brings the oversized length field inside the counted data; the file is short enough for this
    // low byte to hold the sum.
    file[5] = uint8_t(file.size() - 6);
    EXPECT_FALSE(decodeAtf(file, kAtfTargetEtc1).ok);
}

TEST(AtfReaderTest, SoftwareTargetsDecodeTheirFamily)
{
    const AtfFile file = rawBlocks(3, 1, false);
    const int32_t size = 8;
    struct Case {
        int32_t target;
        size_t part;
        // The decoders differ in their parameters, so each is wrapped in a lambda without
        // captures, which converts to this one pointer type.
        void (*decode)(const uint8_t*, uint32_t*, int32_t, int32_t);
    };
    // The general software target expects part 0 because all three families have data here; the
    // next test takes them away one by one.
    const Case cases[] = {
        {kAtfTargetSoftwareDxt, 0, [](const uint8_t* b, uint32_t* o, int32_t w, int32_t h) { decodeDxt1Image(b, o, w, h); }},
        {kAtfTargetSoftwarePvrtc, 1,
         [](const uint8_t* b, uint32_t* o, int32_t w, int32_t h) { decodePvrtcImage(b, o, w, h, false); }},
        {kAtfTargetSoftwareEtc1, 2,
         [](const uint8_t* b, uint32_t* o, int32_t w, int32_t h) { decodeEtc1Image(b, o, w, h, false); }},
        {kAtfTargetSoftware, 0, [](const uint8_t* b, uint32_t* o, int32_t w, int32_t h) { decodeDxt1Image(b, o, w, h); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const Decoded d = decodeAtf(file.bytes(), c.target);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.reader->headerWord(kAtfWordFlags), 0x15u);
        EXPECT_EQ(d.reader->outputSize(), 52u + size * size * 4);
        std::vector<uint32_t> expected(size * size);
        c.decode(file.subBlocks[c.part].data(), expected.data(), size, size);
        EXPECT_EQ(0, std::memcmp(d.reader->levelData(0, 0), expected.data(), expected.size() * 4));
    }
}

TEST(AtfReaderTest, SoftwareTargetFallsBackToTheFirstPartWithData)
{
    AtfFile file = rawBlocks(3, 1, false, 5);
    file.subBlocks[0].clear();
    const Decoded d = decodeAtf(file.bytes(), kAtfTargetSoftware);
    ASSERT_TRUE(d.ok);
    EXPECT_FALSE(d.reader->levelEmpty(0));
    std::vector<uint32_t> expected(64);
    decodePvrtcImage(file.subBlocks[1].data(), expected.data(), 8, 8, false);
    EXPECT_EQ(0, std::memcmp(d.reader->levelData(0, 0), expected.data(), 256));

    file.subBlocks[1].clear();
    const Decoded etc = decodeAtf(file.bytes(), kAtfTargetSoftware);
    ASSERT_TRUE(etc.ok);
    decodeEtc1Image(file.subBlocks[2].data(), expected.data(), 8, 8, false);
    // The alpha image starts after the four 8-byte colour blocks of an 8 x 8 level. It is decoded
    // over the pixels of the call before, so the two calls must keep this order.
    decodeEtc1Image(file.subBlocks[2].data() + 4 * 8, expected.data(), 8, 8, true);
    EXPECT_EQ(0, std::memcmp(etc.reader->levelData(0, 0), expected.data(), 256)) << "ETC1 with its alpha image";

    file.subBlocks[2].clear();
    const Decoded none = decodeAtf(file.bytes(), kAtfTargetSoftware);
    ASSERT_TRUE(none.ok);
    EXPECT_TRUE(none.reader->levelEmpty(0));
}

TEST(AtfReaderTest, YCoCgCodesConvertAfterDecoding)
{
    const AtfFile file = rawBlocks(3, 1, false, 11);
    const Decoded d = decodeAtf(file.bytes(), kAtfTargetSoftwareDxt);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.reader->headerWord(kAtfWordFlags), 0x15u | 0x20000);
    std::vector<uint32_t> expected(64);
    decodeDxt5Image(file.subBlocks[0].data(), expected.data(), 8, 8);
    // Converts in place, once the whole image is decoded. The file's own bytes are ordinary DXT5
    // blocks with 16 bytes each.
    convertYCoCgImage(expected.data(), expected.data(), 8, 8);
    EXPECT_EQ(0, std::memcmp(d.reader->levelData(0, 0), expected.data(), 256));
}

// Codes 10 and 11 reserve two PVRTC grids a level; the part fills the
// first, and each level is written where levelData finds it.
TEST(AtfReaderTest, YCoCgPvrtcLevelsKeepTheirReservedPlaces)
{
    const AtfFile file = rawBlocks(3, 2, false, 11);
    const Decoded d = decodeAtf(file.bytes(), kAtfTargetPvrtc);
    ASSERT_TRUE(d.ok);
    const AtfReader& r = *d.reader;
    // Both levels, 8 x 8 and 4 x 4, use the smallest grid of 32 bytes and reserve 64, so level 1
    // starts at 52 + 64 = 116 and not right behind the first part.
    const size_t grid = 2 * 2 * 8;
    EXPECT_EQ(r.levelSize(0), 2 * grid);
    EXPECT_EQ(r.outputSize(), 52 + 4 * grid);
    EXPECT_EQ(0, std::memcmp(r.levelData(0, 0), file.subBlocks[1].data(), grid));
    EXPECT_EQ(Bytes(r.levelData(0, 0) + grid, r.levelData(0, 0) + 2 * grid), Bytes(grid, 0));
    ASSERT_EQ(size_t(r.levelData(1, 0) - r.output()), 52 + 2 * grid);
    EXPECT_EQ(0, std::memcmp(r.levelData(1, 0), file.subBlocks[4].data(), grid));

    // Shown in software, the second grid (never written by the file) is
    // read as alpha: a writer-made file decodes fully transparent.
    AtfFile pvrtcOnly = file;
    // Both levels lose their DXT part, as the general software target would otherwise take that
    // one first.
    pvrtcOnly.subBlocks[0].clear();
    pvrtcOnly.subBlocks[3].clear();
    const Decoded shown = decodeAtf(pvrtcOnly.bytes(), kAtfTargetSoftware);
    ASSERT_TRUE(shown.ok);
    const uint8_t* pixels = shown.reader->levelData(0, 0);
    for (int32_t i = 0; i < 64; ++i)
        ASSERT_EQ(pixels[4 * i + 3], 0) << "pixel " << i;
}

TEST(AtfReaderTest, FullEtc2LevelsCarryTheirTail)
{
    const AtfFile file = emptyCoded(12, 3, 1, 3);
    const Decoded d = decodeAtf(file.bytes(), kAtfTargetEtc2);
    ASSERT_TRUE(d.ok);
    // An 8 x 8 level has four 8-byte blocks, and the tail adds one byte: 33 in all. The level
    // counts as empty although it has this size.
    EXPECT_EQ(d.reader->levelSize(0), 4u * 8 + 1);
    EXPECT_EQ(d.reader->headerWord(kAtfWordFlags), 0x37u | 0x10000);
    EXPECT_TRUE(d.reader->levelEmpty(0));
}

// No result is checked, since a damaged file may still decode; a crash or a memory checker's
// report is what fails this test.
TEST(AtfReaderTest, RandomDamageNeverReadsPastTheData)
{
    const Bytes good = rawBlocks(3, 2, true, 5).bytes();
    std::mt19937 random(7);
    for (int32_t round = 0; round < 300; ++round) {
        Bytes damaged = good;
        // Cuts the copy to between 1 byte and its full length.
        damaged.resize(size_t(random()) % good.size() + 1);
        // The first 8 bytes keep their values, so damage also reaches the code behind the
        // signature check. The size test keeps the remainder below from dividing by zero.
        for (int32_t k = 0; k < 3 && damaged.size() > 8; ++k)
            damaged[8 + random() % (damaged.size() - 8)] = uint8_t(random());
        for (int32_t target = 0; target <= kAtfTargetSoftwareEtc1; ++target)
            decodeAtf(damaged, target);
    }
}

} // namespace
} // namespace coreplayer
