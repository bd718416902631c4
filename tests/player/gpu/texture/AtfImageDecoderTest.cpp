/*
 * Builds small ATF files in memory, has AtfImageDecoder draw them into a bitmap core and compares
 * single pixels with what the block decoders make of the same bytes. The helper `preview` asks for
 * the size first and decodes only if that succeeds; expectLevelAt then checks one level at its
 * place in the picture. Later tests go through the registered decoder and the bits builder
 * instead, and count the codec's child processes to show when decoding happens. They take the
 * registration back at their end, so that it does not reach other tests.
 */
#include "player/gpu/texture/AtfImageDecoder.h"

#include <gtest/gtest.h>

#include <cstring>

#include <sys/mman.h>

#include "AtfTestFiles.h"
#include "player/render/bitmap/BitmapTagFixture.h"
#include "player/render/bitmap/BitsBuilder.h"
#include "player/gpu/texture/BlockDecoders.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/bitmap/decode/JxrCodec.h"

namespace coreplayer {
namespace {

using testimages::AtfFile;
using testimages::Bytes;

// As 29 is odd, two different seeds give buffers that differ in every byte, so a level drawn from
// the wrong sub-block is noticed.
Bytes patterned(size_t size, uint8_t seed)
{
    Bytes b(size);
    for (size_t i = 0; i < size; ++i)
        b[i] = uint8_t(seed * 29 + i * 13 + 5);
    return b;
}

// Raw blocks of every family for each level of each face.
AtfFile rawBlockFile(int32_t log2Size, int32_t levels, bool cube)
{
    // The version stays at -1, so the file gets the short header with three-byte lengths.
    AtfFile f;
    f.format = 3;
    f.cube = cube;
    f.log2Width = f.log2Height = log2Size;
    f.levels = levels;
    for (int32_t face = 0; face < (cube ? 6 : 1); ++face)
        for (int32_t j = 0; j < levels; ++j) {
            const int32_t size = std::max(1, (1 << log2Size) >> j);
            // A level smaller than a block still takes a whole one: 8, 4 and 2 pixels give 4, 1
            // and 1 blocks.
            const size_t blocks = size_t(std::max(1, size / 4)) * size_t(std::max(1, size / 4));
            // PVRTC levels are stored as at least 8 x 8 pixels, so a 4 x 4 level takes four
            // blocks, 32 bytes, where the other two families take 8.
            const size_t pvrtc = size_t(std::max(8, size) / 4) * size_t(std::max(8, size) / 4);
            const uint8_t seed = uint8_t(face * 8 + j);
            // The order is DXT1, PVRTC, ETC1. Family k of level j on a face is therefore sub-block
            // (face * levels + j) * 3 + k, which is how the tests find it again.
            f.subBlocks.push_back(patterned(blocks * 8, seed));
            f.subBlocks.push_back(patterned(pvrtc * 8, uint8_t(seed + 60)));
            f.subBlocks.push_back(patterned(blocks * 8, uint8_t(seed + 120)));
        }
    return f;
}

struct Preview {
    SBitmapCore core;
    bool ok = false;
    int32_t width = 0, height = 0;
    bool alpha = false;

    // The pixel address is asked for between lockBits and unlockBits, and the word is copied out
    // before the unlock.
    uint32_t at(int32_t x, int32_t y)
    {
        core.lockBits();
        uint32_t word;
        std::memcpy(&word, core.pixels() + int64_t(y) * core.rowBytes() + 4 * x, 4);
        core.unlockBits();
        return word;
    }
};

std::unique_ptr<Preview> preview(const Bytes& file)
{
    auto p = std::make_unique<Preview>();
    AtfImageDecoder decoder(66, file.data(), int32_t(file.size()));
    p->ok = decoder.size(p->width, p->height, p->alpha) && decoder.decodeInto(p->core);
    return p;
}

using Decoder = void (*)(const uint8_t*, uint32_t*, int32_t, int32_t);
// These three give the decoders one common signature, so that a table can hold them; the
// additional bool of the last two is fixed at false.
void dxt(const uint8_t* b, uint32_t* o, int32_t w, int32_t h) { decodeDxt1Image(b, o, w, h); }
void pvrtc(const uint8_t* b, uint32_t* o, int32_t w, int32_t h) { decodePvrtcImage(b, o, w, h, false); }
void etc1(const uint8_t* b, uint32_t* o, int32_t w, int32_t h) { decodeEtc1Image(b, o, w, h, false); }

// Level `level` of one family's decoding, as the preview must show it.
void expectLevelAt(Preview& p, const Bytes& blocks, Decoder decode, int32_t size, int32_t left, int32_t top)
{
    std::vector<uint32_t> pixels(size_t(size * size));
    decode(blocks.data(), pixels.data(), size, size);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            // Bitmaps hold colour premultiplied.
            const uint32_t straight = pixels[size_t(y * size + x)], a = straight >> 24;
            uint32_t want = a << 24;
            // The division is done before the shift, and the 127 rounds to nearest: 255 at alpha
            // 128 gives (32640 + 127) / 255 = 128.
            for (int32_t shift : {0, 8, 16})
                want |= (((straight >> shift) & 0xff) * a + 127) / 255 << shift;
            // A failed ASSERT leaves this helper and not the test that called it, so one wrong
            // level reports one pixel and the next level is still checked.
            ASSERT_EQ(p.at(left + x, top + y), want) << left + x << ", " << top + y;
        }
}

TEST(AtfImageDecoderTest, BlockCodesShowTheirThreeDecodingsSideBySide)
{
    // Levels of 8, 4 and 2 pixels. Each family gets a column 8 wide and 8 + 4 = 12 high: level 0
    // on top, level 1 below it and level 2 to the right of level 1, at x 4.
    const AtfFile file = rawBlockFile(3, 3, false);
    auto p = preview(file.bytes());
    ASSERT_TRUE(p->ok);
    EXPECT_EQ(p->width, 24);
    EXPECT_EQ(p->height, 12);
    EXPECT_FALSE(p->alpha);
    const Decoder decoders[3] = {dxt, pvrtc, etc1};
    for (int32_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        expectLevelAt(*p, file.subBlocks[size_t(k)], decoders[k], 8, 8 * k, 0);
        expectLevelAt(*p, file.subBlocks[size_t(3 + k)], decoders[k], 4, 8 * k, 8);
        expectLevelAt(*p, file.subBlocks[size_t(6 + k)], decoders[k], 2, 8 * k + 4, 8);
    }
    EXPECT_EQ(p->at(7, 11), 0xffffffffu) << "outside every level the opaque fill";
}

TEST(AtfImageDecoderTest, CubeFacesFormACross)
{
    const AtfFile file = rawBlockFile(2, 1, true);
    auto p = preview(file.bytes());
    ASSERT_TRUE(p->ok);
    // Four columns of 4 pixels make one cross 16 wide, and the three families stand side by side.
    // Each of the three rows is 4 + 2 = 6 high, the room for a face and its smaller levels, though
    // this file has a single level.
    EXPECT_EQ(p->width, 4 * 3 * 4);
    EXPECT_EQ(p->height, 6 * 3);
    struct Slot {
        int32_t face, column, row;
    };
    const Slot cross[] = {{3, 1, 0}, {0, 0, 1}, {5, 1, 1}, {1, 2, 1}, {4, 3, 1}, {2, 1, 2}};
    for (const Slot& s : cross) {
        SCOPED_TRACE(s.face);
        expectLevelAt(*p, file.subBlocks[size_t(s.face * 3)], dxt, 4, 4 * s.column, 6 * s.row);
        expectLevelAt(*p, file.subBlocks[size_t(s.face * 3 + 1)], pvrtc, 4, 16 + 4 * s.column, 6 * s.row);
    }
}

// Plain 8-bit levels hold red first for the GPU; the preview shows the red
// as red, premultiplied like every bitmap.
TEST(AtfImageDecoderTest, PlainLevelsShowTheirOwnColours)
{
    AtfFile f;
    f.version = 2;
    f.format = 1;
    f.log2Width = f.log2Height = 1;
    // Bytes are blue, green, red, alpha. The first pixel is full red at alpha 128, so its
    // premultiplied red is 128 as well; the last has alpha 0 and must come out as 0 despite its
    // colour.
    const Bytes bgra = {0, 0, 255, 128, 0, 255, 0, 255, 255, 0, 0, 255, 10, 20, 30, 0};
    f.subBlocks.push_back(testimages::jxrSubBlock(kJxr32bppBGRA, 2, 2, bgra, 4, {0, 3}));
    auto p = preview(f.bytes());
    ASSERT_TRUE(p->ok);
    EXPECT_TRUE(p->alpha);
    EXPECT_EQ(p->at(0, 0), 0x80800000u);
    EXPECT_EQ(p->at(1, 0), 0xff00ff00u);
    EXPECT_EQ(p->at(0, 1), 0xff0000ffu);
    EXPECT_EQ(p->at(1, 1), 0u);
    EXPECT_EQ(p->at(0, 2), 0u) << "the translucent fill below level 0";
}

TEST(AtfImageDecoderTest, SixteenBitCodesDrawNothing)
{
    AtfFile f;
    f.format = 9;
    f.log2Width = f.log2Height = 1;
    // Four pixels of two bytes each. The preview succeeds and keeps the usual size, 2 wide and 2 +
    // 1 high.
    f.subBlocks.push_back(Bytes(8, 0xab));
    auto p = preview(f.bytes());
    ASSERT_TRUE(p->ok);
    EXPECT_EQ(p->width, 2);
    EXPECT_EQ(p->height, 3);
}

TEST(AtfImageDecoderTest, OnePixelHighTexturesKeepRoomForTheirLevels)
{
    AtfFile f = rawBlockFile(0, 1, false);
    // Turns the 1 x 1 file into a 2 x 1 texture with two levels, so its sub-blocks are written
    // anew below. Half of a height of 1 would leave no row for level 1; the expected height of 2
    // shows that it gets one.
    f.log2Width = 1;
    f.levels = 2;
    f.subBlocks.clear();
    for (int32_t j = 0; j < 2; ++j) {
        f.subBlocks.push_back(patterned(8, uint8_t(j)));
        f.subBlocks.push_back({});
        f.subBlocks.push_back({});
    }
    auto p = preview(f.bytes());
    ASSERT_TRUE(p->ok);
    EXPECT_EQ(p->height, 2);
    expectLevelAt(*p, f.subBlocks[3], dxt, 1, 0, 1);
}

// ATF data in an image tag builds through the bits builder: the header step
// sizes the core as the preview, the first lock draws it.
TEST(AtfImageDecoderTest, ImageTagsOfAtfDataBuildTheirPreview)
{
    registerImageDecoder(kDecoderAtf, decodeAtfBits);
    const AtfFile file = rawBlockFile(2, 1, false);
    bitmaptest::TestBitmapHost host;
    bitmaptest::CharacterCore character(bitmaptest::makeTag(kTagImage, file.bytes()));
    SBitmapCore& core = *character.core;
    buildCharacterBits(core, host, nullptr, true);
    EXPECT_EQ(core.width(), 12);
    EXPECT_EQ(core.height(), 6);
    std::vector<uint32_t> expected(16);
    decodeDxt1Image(file.subBlocks[0].data(), expected.data(), 4, 4);
    // Word 15 is column 3 of row 3, the last pixel of the 4 x 4 level. The next check, in row 5,
    // lies below the level and finds the opaque fill.
    EXPECT_EQ(character.wordAt(3, 3), expected[15]);
    EXPECT_EQ(character.wordAt(0, 5), 0xffffffffu);
    registerImageDecoder(kDecoderAtf, nullptr);
}

// Endpoint-image decodes begun, counted by their children in memory shared
// with this process.
class ChildCount {
public:
    ChildCount()
    {
        // An anonymous shared mapping stays common to parent and child after a fork, whereas a
        // plain static would be copied and the child's increment lost. It starts out as zero. If
        // the mapping fails, children() returns -1 and the expected counts do not match.
        void* mapped = mmap(nullptr, sizeof(int32_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        s_count = mapped == MAP_FAILED ? nullptr : static_cast<int32_t*>(mapped);
        JxrCodec::setTimeLimitForTesting(JxrCodec::kDefaultTimeLimitMs, count);
    }
    ~ChildCount()
    {
        // The hook goes first, so no child started later can count into memory that has been
        // unmapped.
        JxrCodec::setTimeLimitForTesting(JxrCodec::kDefaultTimeLimitMs, nullptr);
        if (s_count)
            munmap(s_count, sizeof(int32_t));
        s_count = nullptr;
    }
    int32_t children() const { return s_count ? __atomic_load_n(s_count, __ATOMIC_SEQ_CST) : -1; }

private:
    // Static, since the hook takes a function without an object; the count is static for the same
    // reason, so one ChildCount may live at a time.
    static void count()
    {
        if (s_count)
            __atomic_add_fetch(s_count, 1, __ATOMIC_SEQ_CST);
    }
    static inline int32_t* s_count = nullptr;
};

// A plain file whose first level is a 2 x 2 image, the others empty.
AtfFile plainFile(int32_t log2Size, int32_t levels, bool cube)
{
    AtfFile f;
    f.version = 2;
    f.format = 1;
    f.cube = cube;
    f.log2Width = f.log2Height = log2Size;
    f.levels = levels;
    const Bytes bgra = {0, 0, 255, 128, 0, 255, 0, 255, 255, 0, 0, 255, 10, 20, 30, 0};
    f.subBlocks.push_back(testimages::jxrSubBlock(kJxr32bppBGRA, 2, 2, bgra, 4, {0, 3}));
    // Fills up with empty sub-blocks, one per level and face. Thirteen levels of six faces make 78
    // length fields of 4 bytes, 312 bytes, which is how a huge cube fits in a tiny file.
    f.subBlocks.resize(size_t(levels * (cube ? 6 : 1)));
    return f;
}

// The preview's size comes from the header alone and is checked against the
// bitmap size rule before any level decodes; a header-only request decodes
// nothing. A file of a kilobyte may declare a 4096 x 4096 cube.
TEST(AtfImageDecoderTest, SizeIsCheckedBeforeAnyLevelDecodes)
{
    registerImageDecoder(kDecoderAtf, decodeAtfBits);
    bitmaptest::TestBitmapHost host;
    ChildCount count;
    const Bytes cube = plainFile(12, 13, true).bytes();
    ASSERT_LT(cube.size(), 2048u);
    AtfImageDecoder decoder(66, cube.data(), int32_t(cube.size()));
    int32_t w = 0, h = 0;
    bool alpha = false;
    ASSERT_TRUE(decoder.size(w, h, alpha));
    EXPECT_EQ(w, 4 * 4096);
    EXPECT_EQ(h, 3 * (4096 + 2048));
    bitmaptest::CharacterCore refused(bitmaptest::makeTag(kTagImage, cube));
    buildCharacterBits(*refused.core, host, nullptr, false);
    // The cross would be 16384 x 18432, about 302 million pixels. A width of 0 shows that the core
    // was never sized.
    EXPECT_EQ(refused.core->width(), 0);
    EXPECT_EQ(count.children(), 0) << "refused by size before decoding";

    bitmaptest::CharacterCore small(bitmaptest::makeTag(kTagImage, plainFile(1, 1, false).bytes()));
    buildCharacterBits(*small.core, host, nullptr, true);
    EXPECT_EQ(small.core->width(), 2);
    EXPECT_EQ(small.core->height(), 3);
    EXPECT_EQ(count.children(), 0) << "the header step decodes nothing";
    // Reading a word locks the core, and that lock starts the decoding counted in the next line.
    EXPECT_EQ(small.wordAt(0, 0), 0x80800000u);
    EXPECT_EQ(count.children(), 2) << "the first lock decodes: header and pixels";
    registerImageDecoder(kDecoderAtf, nullptr);
}

TEST(AtfImageDecoderTest, UndecodableFilesHaveNoSize)
{
    // The signature and a length of 1 are well formed, but the body ends after its format byte,
    // before the dimensions. decodeInto has to fail by itself too, even when nobody heeds the
    // result of size().
    const Bytes junk = {'A', 'T', 'F', 0, 0, 1, 3};
    AtfImageDecoder decoder(66, junk.data(), int32_t(junk.size()));
    int32_t w = 0, h = 0;
    bool alpha = false;
    EXPECT_FALSE(decoder.size(w, h, alpha));
    SBitmapCore core;
    EXPECT_FALSE(decoder.decodeInto(core));
}

} // namespace
} // namespace coreplayer
