// Building a bitmap character's pixels from its tag: lossless formats and
// their padding and byte order, cut and ended zlib streams, refused formats,
// signature sniffing, header-only builds with decoding on first lock, purge
// and rebuild, the alpha plane, and malformed offsets.

#include <gtest/gtest.h>

#include "BitmapTagFixture.h"
#include "player/render/bitmap/BitsBuilder.h"
#include "player/render/bitmap/CharacterImageItem.h"
#include "player/render/bitmap/CpuCount.h"

namespace coreplayer {
namespace {

using namespace bitmaptest;

// Each byte is 7 more than the one before, modulo 256, so neighbouring samples differ and swapped
// or skipped bytes show up.
Bytes losslessRows(int32_t rowBytes, int32_t height, uint8_t seed)
{
    Bytes rows(size_t(rowBytes * height));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = uint8_t(seed + i * 7);
    return rows;
}

// Each case packs its palette, if any, and its rows, builds the character in one call, and
// compares the visible pixels with values worked out from the raw bytes. Padding is compressed
// along with the rows, so a builder that took them as tightly packed would start the second row at
// the wrong place.
TEST(BitsBuilderTest, LosslessFormatsKeepPaddingAndNativeByteOrder)
{
    struct Case {
        const char* what;
        uint32_t code;
        uint32_t format;
        int32_t width;
        int colorTableSize;
    } const cases[] = {
        {"8-bit palette, RGB entries", kTagLossless, bmIndexed8, 3, 255},
        {"8-bit palette, RGBA entries", kTagLosslessWithAlpha, bmIndexed8, 5, 1},
        {"16-bit, padded rows", kTagLossless, bmRgb555, 3, -1},
        {"32-bit, reserved alpha", kTagLossless, bmArgb32, 3, -1},
        {"32-bit with alpha", kTagLosslessWithAlpha, bmArgb32, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t height = 2;
        const bool withAlpha = c.code == kTagLosslessWithAlpha;
        // The tag stores one less than the number of entries: 255 means 256, and -1, for no
        // palette, comes to 0.
        const int32_t entries = c.colorTableSize + 1;
        const Bytes palette = losslessRows(withAlpha ? 4 : 3, std::max(entries, 0), 0x40);
        const int32_t rowBytes = int32_t(rowBytesFor(c.format, c.width));
        const Bytes rows = losslessRows(rowBytes, height, 3);
        Bytes raw = c.colorTableSize >= 0 ? palette : Bytes{};
        appendBytes(raw, rows);
        TestBitmapHost host;
        CharacterCore character(makeTag(c.code, losslessBody(c.format, uint32_t(c.width), height, c.colorTableSize,
                                                             zlibCompress(raw))));
        SBitmapCore& core = *character.core;
        buildCharacterBits(core, host, nullptr, false);
        ASSERT_TRUE(core.hasBits());
        EXPECT_EQ(core.format(), c.format);
        EXPECT_EQ(core.width(), c.width);
        EXPECT_EQ(core.rowBytes(), rowBytes);
        EXPECT_EQ(core.hasAlpha(), withAlpha);
        EXPECT_EQ(host.cache.count(CharacterImageItem::kCategory), 1u);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < c.width; ++x) {
                const uint8_t* in = rows.data() + y * rowBytes;
                uint32_t expected = 0;
                if (c.format == bmIndexed8) {
                    const uint8_t* entry = palette.data() + in[x] * (withAlpha ? 4 : 3);
                    // An index past the palette must give 0. The RGBA case has two entries while
                    // its first row holds 3, 10, 17, 24 and 31, so that whole row is expected to
                    // be 0.
                    expected = in[x] < entries ? uint32_t(withAlpha ? entry[3] : 255) << 24 | uint32_t(entry[0]) << 16
                                                     | uint32_t(entry[1]) << 8 | entry[2]
                                               : 0;
                } else if (c.format == bmRgb555) {
                    // The tag has the high byte first: the first pixel's bytes 3 and 10 make
                    // 0x030a, which the stored half-word must equal when read in native order.
                    expected = uint32_t(in[2 * x]) << 8 | in[2 * x + 1];
                } else {
                    const uint8_t* p = in + 4 * x;
                    // Alpha comes first, so the bytes 3, 10, 17, 24 give 0x030a1118. Colours above
                    // their alpha stay as they are, and in a tag without alpha the reserved byte
                    // is kept even though hasAlpha() is false.
                    expected = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
                }
                core.lockBits();
                const uint8_t* stored = core.pixels() + y * core.rowBytes();
                uint32_t actual = 0;
                if (c.format == bmIndexed8) {
                    actual = core.getPalette()->colors[stored[x]];
                } else if (c.format == bmRgb555) {
                    uint16_t half;
                    std::memcpy(&half, stored + 2 * x, 2);
                    actual = half;
                } else {
                    std::memcpy(&actual, stored + 4 * x, 4);
                }
                core.unlockBits();
                EXPECT_EQ(actual, expected) << x << "," << y;
            }
        }
    }
}

// The largest table size gives 256 entries, a count that one byte can't hold, so the size has to
// be widened before one is added.
TEST(BitsBuilderTest, ColorTableSize255ReadsAllEntries)
{
    Bytes raw = losslessRows(3, 256, 1);
    raw.push_back(255);
    raw.resize(raw.size() + 3);
    TestBitmapHost host;
    CharacterCore character(makeTag(kTagLossless, losslessBody(bmIndexed8, 1, 1, 255, zlibCompress(raw))));
    buildCharacterBits(*character.core, host, nullptr, false);
    character.core->lockBits();
    EXPECT_EQ(character.core->getPalette()->count, 256u);
    // Entry 255 starts at byte 765, where the pattern has reached 0xec, 0xf3, 0xfa, so the palette
    // must end in 0xffecf3fa.
    const uint8_t* last = raw.data() + 255 * 3;
    EXPECT_EQ(character.core->getPalette()->colors[255],
              0xff000000u | uint32_t(last[0]) << 16 | uint32_t(last[1]) << 8 | last[2]);
    character.core->unlockBits();
}

// Data can run out in two ways. A stream that ends properly after too few rows is still a finished
// build, while one cut in the middle is a failed one; neither aborts the player or throws away the
// pixels.
TEST(BitsBuilderTest, StreamsEndingEarlyOrCutShort)
{
    const Bytes rows = losslessRows(8, 4, 9);
    // Sixteen bytes fill two of the four rows of two pixels, so rows 2 and 3 get no data and must
    // read 0.
    const Bytes half(rows.begin(), rows.begin() + 16);
    TestBitmapHost host;
    CharacterCore ended(makeTag(kTagLosslessWithAlpha, losslessBody(bmArgb32, 2, 4, -1, zlibCompress(half))));
    buildCharacterBits(*ended.core, host, nullptr, false);
    ASSERT_TRUE(ended.core->hasBits());
    EXPECT_NE(ended.wordAt(1, 1), 0u);
    EXPECT_EQ(ended.wordAt(0, 2), 0u);
    EXPECT_EQ(ended.wordAt(1, 3), 0u);
    EXPECT_EQ(host.cache.count(CharacterImageItem::kCategory), 1u) << "still tracked as built";

    Bytes cut = zlibCompress(losslessRows(8, 64, 9));
    cut.resize(cut.size() / 2);
    CharacterCore failed(makeTag(kTagLosslessWithAlpha, losslessBody(bmArgb32, 2, 64, -1, cut)));
    buildCharacterBits(*failed.core, host, nullptr, false);
    EXPECT_TRUE(failed.core->hasBits()) << "the rows decoded so far stay";
    // Both characters share the host and the first is still alive, so this 1 is the first one's
    // item.
    EXPECT_EQ(host.cache.count(CharacterImageItem::kCategory), 1u) << "a failed build is not tracked";
    EXPECT_EQ(host.aborts, 0);
}

// The steps of a build are called one by one so that the builder's fatal flag can be read. A
// refused format or tag code leaves it clear, while lengths and offsets that contradict the data
// set it and abort exactly once.
TEST(BitsBuilderTest, RefusedAndUnknownTagsBuildNothing)
{
    // The hand-written tag starts with 0x08bf, code 34 in the long form, and declares 16 bytes
    // with only the two-byte id behind them.
    struct Case {
        const char* what;
        Bytes tag;
        bool fatal;
    } const cases[] = {
        {"format 7", makeTag(kTagLossless, losslessBody(7, 2, 2, -1, zlibCompress(Bytes(16)))), false},
        {"unknown tag code", makeTag(2, Bytes(12)), false},
        {"tag 6 without the movie's tables", makeTag(kTagJpegWithTables, Bytes(12)), false},
        {"length beyond the data", Bytes{0xbf, 0x08, 0x10, 0, 0, 0, 1, 0}, true},
        {"image offset past the tag", [] {
             Bytes body;
             appendU32(body, 100);
             appendBytes(body, Bytes(8));
             return makeTag(kTagImageWithAlpha, body);
         }(), true},
        {"image offset with the top bit set", [] {
             Bytes body;
             // Read as a signed number this is negative, so a test against the tag's end alone
             // would let it through.
             appendU32(body, 0x80000004);
             appendBytes(body, Bytes(8));
             return makeTag(kTagImageWithAlpha, body);
         }(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestBitmapHost host;
        CharacterCore character(c.tag);
        BitsBuilder builder(*character.core, host, nullptr);
        startBits(builder, false);
        decodeBits(builder);
        finishBits(builder);
        EXPECT_FALSE(character.core->hasBits());
        EXPECT_EQ(builder.fatal, c.fatal);
        EXPECT_EQ(host.aborts, c.fatal ? 1 : 0);
        EXPECT_EQ(host.cache.bytes(0), 0u);
    }
}

// A signature counts only when complete: seven of PNG's eight bytes, or GIF88a, fall to JPEG,
// which also takes empty data. The length therefore has to be compared before any byte is read.
TEST(BitsBuilderTest, SignaturesPickTheDecoder)
{
    struct Case {
        Bytes data;
        int32_t kind;
    } const cases[] = {
        {{0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a}, kDecoderPng},
        {{0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a}, kDecoderJpeg},
        {{'G', 'I', 'F', '8', '7', 'a'}, kDecoderGif},
        {{'G', 'I', 'F', '8', '9', 'a', 0}, kDecoderGif},
        {{'G', 'I', 'F', '8', '8', 'a'}, kDecoderJpeg},
        {{'I', 'I', 0xbc, 0x01}, kDecoderJpegXr},
        {{'A', 'T', 'F', 0}, kDecoderAtf},
        {{0xff, 0xd8, 0xff}, kDecoderJpeg},
        {{}, kDecoderJpeg},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sniffImageSignature(c.data.data(), int32_t(c.data.size())), c.kind);

    TestBitmapHost host;
    Bytes gif{'G', 'I', 'F', '8', '9', 'a'};
    CharacterCore character(makeTag(kTagImage, gif));
    BitsBuilder builder(*character.core, host, nullptr);
    // A header-only start already settles the decoder and the data's length, here the six bytes
    // after the character id.
    startBits(builder, true);
    EXPECT_EQ(builder.kind, kDecoderGif);
    EXPECT_EQ(builder.imageLength, 6);
}

// The offset counts from behind the deblocking field: 4 leaves 'A', 'T', 'F', 0 as the image and
// the bytes 9, 9 as the alpha plane. The reader's end moves to the end of the image, while
// builder.tagEnd keeps the end of the whole tag.
TEST(BitsBuilderTest, ImageOffsetsCutTheAlphaPlaneFromTheImage)
{
    TestBitmapHost host;
    Bytes body;
    appendU32(body, 4);
    appendU16(body, 0x180);
    appendBytes(body, Bytes{'A', 'T', 'F', 0, 9, 9});
    CharacterCore character(makeTag(kTagImageWithDeblocking, body));
    BitsBuilder builder(*character.core, host, nullptr);
    startBits(builder, false);
    EXPECT_EQ(builder.kind, kDecoderAtf);
    EXPECT_EQ(builder.deblocking, 0x180);
    EXPECT_EQ(builder.imageLength, 4);
    EXPECT_EQ(builder.tagEnd - builder.reader.tagEnd(), 2) << "two bytes of alpha plane";
    // The failure depends on kDecoderAtf having no decoder, a state the job tests restore in
    // TearDown.
    decodeBits(builder);
    EXPECT_TRUE(builder.failed) << "no decoder registered for the kind";
    EXPECT_FALSE(builder.fatal);
}

TEST(BitsBuilderTest, HeaderOnlyBuildsSizeTheCoreAndTheFirstLockDecodes)
{
    const Bytes rows = losslessRows(12, 2, 5);
    TestBitmapHost host;
    CharacterCore character(makeTag(kTagLosslessWithAlpha, losslessBody(bmArgb32, 3, 2, -1, zlibCompress(rows))));
    SBitmapCore& core = *character.core;
    buildCharacterBits(core, host, nullptr, true);
    EXPECT_FALSE(core.hasBits());
    EXPECT_EQ(core.width(), 3);
    EXPECT_EQ(core.height(), 2);
    EXPECT_EQ(core.format(), uint32_t(bmArgb32));
    EXPECT_TRUE(core.hasAlpha());
    EXPECT_EQ(host.cache.bytes(0), 0u);

    // wordAt() only locks the core, so the core must reach the tag and the host by itself. Six
    // pixels of four bytes make the 24 counted below. After the purge the next lock decodes the
    // tag again, so the tag's bytes have to stay valid as long as the core does.
    const uint32_t first = character.wordAt(2, 1);
    EXPECT_TRUE(core.hasBits());
    EXPECT_EQ(host.cache.bytes(0), 24u);
    EXPECT_EQ(host.cache.purgeOlderThan(BitmapCache::kPurgeAll), 24u);
    EXPECT_FALSE(core.hasBits());
    EXPECT_EQ(core.width(), 3) << "purging keeps the size";
    EXPECT_EQ(character.wordAt(2, 1), first);
    EXPECT_EQ(host.cache.bytes(0), 24u);
}

// With one CPU a lock doesn't hold the pixels in place: a purge takes them anyway, so a pointer
// from pixels() must not be kept across one. The lock still has to be balanced by unlockBits()
// afterwards.
TEST(BitsBuilderTest, LockedCoresArePurgedOnlyOnASingleCpu)
{
    struct Case {
        int32_t cpus;
        bool purged;
    } const cases[] = {{4, false}, {1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cpus << " CPUs");
        overrideCpuCount(c.cpus);
        TestBitmapHost host;
        CharacterCore character(makeTag(kTagLossless, losslessBody(bmArgb32, 1, 1, -1, zlibCompress(Bytes(4)))));
        buildCharacterBits(*character.core, host, nullptr, true);
        character.core->lockBits();
        ASSERT_TRUE(character.core->hasBits());
        host.cache.purgeOlderThan(BitmapCache::kPurgeAll);
        EXPECT_EQ(character.core->hasBits(), !c.purged);
        character.core->unlockBits();
    }
    // The override belongs to the process, not to the host, and would otherwise carry over into
    // later tests.
    overrideCpuCount(0);
}

// The plane holds one alpha byte per pixel, packed with zlib. Colours are cut to alpha, not
// multiplied by it: with alpha 128, red 200 becomes 128 while green 100 and blue 50 stay, giving
// 0x80806432. Multiplying would have made red 100.
TEST(BitsBuilderTest, AlphaPlaneClampsColourToAlpha)
{
    struct Case {
        uint8_t alpha;
        uint32_t expected;
    } const cases[] = {{128, 0x80806432u}, {0, 0u}, {255, 0xffc86432u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.alpha));
        SBitmapCore core;
        ASSERT_TRUE(core.createBits(bmArgb32, 1, 1, nullptr, false, false));
        core.lockBits();
        const uint32_t decoded = 0xffc86432u;
        std::memcpy(core.pixels(), &decoded, 4);
        core.unlockBits();
        const Bytes plane = zlibCompress(Bytes{c.alpha});
        applyAlphaPlane(core, plane.data(), int32_t(plane.size()));
        EXPECT_TRUE(core.hasAlpha());
        core.lockBits();
        uint32_t word;
        std::memcpy(&word, core.pixels(), 4);
        core.unlockBits();
        EXPECT_EQ(word, c.expected);
    }
}

} // namespace
} // namespace coreplayer
