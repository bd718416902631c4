// Bitmap storage: row sizes, creation and its refusals, clamped pixel reads
// in every format and from a live source, nested locks and releasing.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "player/render/bitmap/LivePixelSource.h"
#include "player/render/bitmap/SBitmapCore.h"

namespace coreplayer {
namespace {

// The order is blue, green, red, alpha, despite the name, and the braced expectations below follow
// it.
struct Rgba {
    int blue, green, red, alpha;
};

void expectPixel(const WidePixel& pixel, const Rgba& expected)
{
    EXPECT_EQ(pixel.blue, expected.blue);
    EXPECT_EQ(pixel.green, expected.green);
    EXPECT_EQ(pixel.red, expected.red);
    EXPECT_EQ(pixel.alpha, expected.alpha);
}

// Takes no lock itself, so a test can also read from a core that is unlocked or has no memory.
WidePixel readAt(SBitmapCore& core, int32_t x, int32_t y)
{
    WidePixel pixel;
    core.readPixel(x, y, pixel);
    return pixel;
}

TEST(BitmapFormatTest, BitsAndRowBytesPerFormat)
{
    // Rows round up to a multiple of 4 bytes: 33 pixels of 1 bit need 5 bytes and take 8, and 3
    // pixels of 16 bits need 6 and take 8. Unknown formats give 0 for both values. The last case
    // yields 8589934588, which only a 64-bit result can hold.
    struct Case {
        uint32_t format;
        int64_t width;
        int32_t bits;
        int64_t rowBytes;
    } const cases[] = {
        {bmIndexed1, 1, 1, 4},   {bmIndexed1, 32, 1, 4},  {bmIndexed1, 33, 1, 8},
        {bmIndexed2, 1, 2, 4},   {bmIndexed2, 17, 2, 8},  {bmIndexed4, 1, 4, 4},
        {bmIndexed4, 9, 4, 8},   {bmIndexed8, 1, 8, 4},   {bmIndexed8, 5, 8, 8},
        {bmRgb555, 1, 16, 4},    {bmRgb555, 3, 16, 8},    {bmArgb32, 1, 32, 4},
        {bmArgb32, 10, 32, 40},  {bmPlatform32, 10, 32, 40}, {7, 10, 0, 0},
        {0xffffffff, 10, 0, 0},  {bmArgb32, INT32_MAX, 32, 4 * int64_t(INT32_MAX)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " width " << c.width);
        EXPECT_EQ(bitsPerPixel(c.format), c.bits);
        EXPECT_EQ(rowBytesFor(c.format, c.width), c.rowBytes);
    }
}

TEST(SBitmapCoreTest, CreationAndItsRefusals)
{
    // The size limit applies to the whole block: 536870912 rows of 4 bytes make exactly 2^31, one
    // too many, and 23171 rows of 92684 bytes also pass it. A row that does not fit in 32 bits is
    // reported as 0 bytes. The platform format is created without memory, even at size 0, though
    // its row size is still worked out.
    struct Case {
        const char* what;
        uint32_t format;
        int32_t width, height;
        bool align;
        bool created, hasBits, blackReader;
        int32_t rowBytes;
    } const cases[] = {
        {"32-bit", bmArgb32, 10, 3, false, true, true, false, 40},
        {"rows aligned to 32", bmIndexed8, 1, 2, true, true, true, false, 32},
        {"width 0", bmArgb32, 0, 10, false, false, false, true, 0},
        {"height 0", bmArgb32, 10, 0, false, false, false, true, 40},
        {"platform format owns nothing", bmPlatform32, 100, 100, false, true, false, false, 400},
        {"platform format of size 0", bmPlatform32, 0, 0, false, true, false, true, 0},
        {"one byte over 2^31 - 1", bmIndexed8, 1, 536870912, false, false, false, false, 4},
        {"square over 2^31 - 1", bmArgb32, 23171, 23171, false, false, false, false, 92684},
        {"row wider than 2^31 - 1", bmArgb32, INT32_MAX, 1, false, false, false, false, 0},
        {"negative sizes", bmArgb32, -4, -10, false, false, false, false, 0},
        {"no such format", 9, 10, 10, false, false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SBitmapCore core;
        EXPECT_EQ(core.createBits(c.format, c.width, c.height, nullptr, c.align, false), c.created);
        EXPECT_EQ(core.hasBits(), c.hasBits);
        EXPECT_EQ(core.pixelReader() == SBitmapCore::readPixelBlack, c.blackReader);
        EXPECT_EQ(core.rowBytes(), c.rowBytes);
        // Format and size are recorded as requested even when creation is refused, negative sizes
        // included.
        EXPECT_EQ(core.format(), c.format);
        EXPECT_EQ(core.width(), c.width);
        EXPECT_EQ(core.height(), c.height);
    }
}

TEST(SBitmapCoreTest, PaletteDecidesAlphaAndIsCopiedUpToItsBlock)
{
    BitmapPalette opaque;
    opaque.count = 256;
    for (uint32_t& color : opaque.colors)
        color = 0xff102030;
    BitmapPalette translucent = opaque;
    // Only the last entry is translucent, so the search for alpha has to reach the end of the
    // palette to find it.
    translucent.colors[255] = 0x80102030;
    BitmapPalette oversized = opaque;
    // A count above the 256 entries of the block must be cut down, or the copy would read past the
    // source.
    oversized.count = 300;

    struct Case {
        const char* what;
        const BitmapPalette* palette;
        uint32_t format;
        bool hasAlpha;
        uint32_t storedCount;
    } const cases[] = {
        {"one entry below 255", &translucent, bmIndexed8, true, 256},
        {"all opaque", &opaque, bmIndexed8, false, 256},
        {"count beyond the block", &oversized, bmIndexed8, false, 256},
        {"32-bit keeps no palette", &opaque, bmArgb32, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SBitmapCore core;
        ASSERT_TRUE(core.createBits(c.format, 4, 4, c.palette, false, false));
        EXPECT_EQ(core.hasAlpha(), c.hasAlpha);
        const BitmapPalette* stored = core.getPalette();
        // A core without a palette returns null here, which is counted as 0 entries.
        EXPECT_EQ(stored ? stored->count : 0, c.storedCount);
    }
    // An indexed core without a palette is created all the same and reports no alpha.
    SBitmapCore bare;
    ASSERT_TRUE(bare.createBits(bmIndexed8, 4, 4, nullptr, false, false));
    EXPECT_FALSE(bare.hasAlpha());
}

TEST(SBitmapCoreTest, ReadsClampIntoTheImage)
{
    constexpr int32_t kWidth = 4, kHeight = 3;
    SBitmapCore core;
    // Alignment is on, so a row takes more than the 16 bytes its four pixels need, and the writes
    // below have to step by rowBytes.
    ASSERT_TRUE(core.createBits(bmArgb32, kWidth, kHeight, nullptr, true, false));
    core.lockBits();
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            // Each pixel stores its own position, x in blue and y in green, so the colour read
            // back names the pixel that was really used.
            const uint32_t word = 0xff000000u | uint32_t(y) << 8 | uint32_t(x);
            std::memcpy(core.pixels() + y * core.rowBytes() + 4 * x, &word, 4);
        }
    }
    // Each coordinate is clamped by itself: (-1, 2) reads (0, 2) and (3, -1) reads (3, 0). The
    // INT32_MIN and INT32_MAX cases show that the clamp also holds at the ends of the range.
    struct Case {
        int32_t x, y, readX, readY;
    } const cases[] = {
        {2, 1, 2, 1},         {-5, -5, 0, 0},       {kWidth + 3, kHeight, kWidth - 1, kHeight - 1},
        {-1, 2, 0, 2},        {3, -1, 3, 0},        {INT32_MIN, INT32_MAX, 0, kHeight - 1},
        {INT32_MAX, INT32_MIN, kWidth - 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        expectPixel(readAt(core, c.x, c.y), {c.readX, c.readY, 0, 255});
    }
    core.unlockBits();
}

TEST(SBitmapCoreTest, SixteenBitPixelsWidenThroughTheTable)
{
    // Red is bits 10 to 14, green 5 to 9 and blue 0 to 4. Entries 1, 11, 27 and 31 widen to 8 * n
    // + 7, giving 15, 95, 223 and 255, while entry 0 stays 0. Plain bit replication would give
    // other values, so a replacement for the table has to keep the repeated entries.
    struct Case {
        uint16_t word;
        Rgba expected;
    } const cases[] = {
        {0x7fff, {255, 255, 255, 255}},
        {0x3000, {0, 0, 95, 255}},   // entry 12 repeats entry 11
        {0x7000, {0, 0, 223, 255}},  // entry 28 repeats entry 27
        {0x2c00, {0, 0, 95, 255}},
        {0x0000, {0, 0, 0, 255}},
        {0x8000, {0, 0, 0, 255}},    // bit 15 carries nothing
        {0x001f, {255, 0, 0, 255}},
        {0x0020, {0, 15, 0, 255}},
    };
    SBitmapCore core;
    ASSERT_TRUE(core.createBits(bmRgb555, 1, 1, nullptr, false, false));
    core.lockBits();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.word);
        std::memcpy(core.pixels(), &c.word, 2);
        expectPixel(readAt(core, 0, 0), c.expected);
    }
    core.unlockBits();
}

TEST(SBitmapCoreTest, IndexedPixelsLookUpThePalette)
{
    BitmapPalette palette;
    palette.count = 16;
    for (uint32_t i = 0; i < palette.count; ++i)
        palette.colors[i] = 0xff000000u | i;

    // The leftmost pixel sits in the highest bits of a byte. 0xe4 is 11 10 01 00 in binary, so at
    // 2 bits per pixel x = 0 gives 3, x = 1 gives 2 and x = 3 gives 0. 0xc8 is index 200, beyond
    // the 16 entries, and reads as transparent black.
    struct Case {
        uint32_t format;
        uint8_t firstByte;
        int32_t x;
        int expectedIndex;  // -1: beyond the count, the zero-filled entry
    } const cases[] = {
        {bmIndexed1, 0xa0, 0, 1}, {bmIndexed1, 0xa0, 1, 0}, {bmIndexed1, 0xa0, 2, 1},
        {bmIndexed2, 0xe4, 0, 3}, {bmIndexed2, 0xe4, 1, 2}, {bmIndexed2, 0xe4, 3, 0},
        {bmIndexed4, 0xa5, 0, 10}, {bmIndexed4, 0xa5, 1, 5},
        {bmIndexed8, 0x07, 0, 7}, {bmIndexed8, 0xc8, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " x " << c.x);
        SBitmapCore core;
        ASSERT_TRUE(core.createBits(c.format, 8, 1, &palette, false, false));
        core.lockBits();
        // Setting one byte is enough, since the x of each case falls within the first byte of the
        // row.
        core.pixels()[0] = c.firstByte;
        const WidePixel pixel = readAt(core, c.x, 0);
        if (c.expectedIndex < 0)
            expectPixel(pixel, {0, 0, 0, 0});
        else
            expectPixel(pixel, {c.expectedIndex, 0, 0, 255});
        core.unlockBits();
    }
}

// Where the core has no memory to read, a read must not touch any.
TEST(SBitmapCoreTest, ReadsWithoutMemoryGiveTransparentBlack)
{
    struct Case {
        const char* what;
        uint32_t format;
        int32_t width, height;
        bool lock;
    } const cases[] = {
        {"unlocked", bmArgb32, 4, 4, false},
        {"too large to create", bmArgb32, 70000, 70000, true},
        {"indexed without a palette", bmIndexed8, 4, 4, true},
        {"platform format without a source", bmPlatform32, 4, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SBitmapCore core;
        // The result is not checked because the 70000 x 70000 case is meant to be refused; a read
        // from such a core must still be answered.
        core.createBits(c.format, c.width, c.height, nullptr, false, false);
        if (c.lock)
            core.lockBits();
        expectPixel(readAt(core, 1, 1), {0, 0, 0, 0});
        if (c.lock)
            core.unlockBits();
    }
    // A core on which nothing was ever created answers opaque black, unlike the cases above, which
    // answer transparent black.
    SBitmapCore empty;
    expectPixel(readAt(empty, 0, 0), {0, 0, 0, 255});
}

// A source that answers its position as colour and records its life.
class RecordingPixelSource : public LivePixelSource {
public:
    // Each event ends in a space, so a whole history can be compared as one string.
    void attach() override { events += "attach "; }
    void detach() override { events += "detach "; }
    bool readPixel32(int32_t x, int32_t y, uint32_t& out) override
    {
        // x goes into red and y into blue. The word is written even without a frame, so a caller
        // has to go by the return value and not by the content of out.
        out = 0xff000000u | uint32_t(x) << 16 | uint32_t(y);
        return hasFrame;
    }
    bool readRow32(int32_t x, int32_t y, int32_t count, uint32_t* out) override
    {
        for (int32_t i = 0; i < count; ++i)
            readPixel32(x + i, y, out[i]);
        return hasFrame;
    }
    bool readableInSoftware() const override { return true; }

    std::string events;
    bool hasFrame = true;
};

TEST(SBitmapCoreTest, PlatformFormatReadsItsLiveSourceClamped)
{
    SBitmapCore core;
    ASSERT_TRUE(core.createBits(bmPlatform32, 4, 3, nullptr, false, false));
    RecordingPixelSource first, second;
    core.setPixelSource(&first);
    // Setting the same source again must not attach it a second time.
    core.setPixelSource(&first);
    EXPECT_EQ(first.events, "attach ");
    // These reads need no lock, since the pixels come from the source and not from the core's
    // memory. Clamping happens before the source is asked: (-5, 9) becomes (0, 2) and gives blue
    // 2, (7, -1) becomes (3, 0) and gives red 3.
    expectPixel(readAt(core, 2, 1), {1, 0, 2, 255});
    expectPixel(readAt(core, -5, 9), {2, 0, 0, 255});
    expectPixel(readAt(core, 7, -1), {0, 0, 3, 255});
    first.hasFrame = false;
    // The source still fills in a colour here, but its false result makes the core answer
    // transparent black.
    expectPixel(readAt(core, 1, 1), {0, 0, 0, 0});

    core.setPixelSource(&second);
    EXPECT_EQ(first.events, "attach detach ");
    // Releasing detaches the current source. It has to happen inside the test, because both
    // sources are declared after the core and are destroyed before it.
    core.releaseBits();
    EXPECT_EQ(second.events, "attach detach ");
    EXPECT_EQ(core.pixelSource(), nullptr);
    expectPixel(readAt(core, 1, 1), {0, 0, 0, 0});
}

TEST(SBitmapCoreTest, LocksNestAndAnUnpairedUnlockIsIgnored)
{
    SBitmapCore core;
    ASSERT_TRUE(core.createBits(bmArgb32, 2, 2, nullptr, false, false));
    // Memory exists at this point, but its address is given out only while a lock is held.
    EXPECT_EQ(core.pixels(), nullptr);
    core.lockBits();
    core.lockBits();
    // One of two locks is given back, so the pixels must stay reachable until the second unlock.
    core.unlockBits();
    EXPECT_NE(core.pixels(), nullptr);
    core.unlockBits();
    EXPECT_EQ(core.pixels(), nullptr);

    // The count must stop at 0. If it fell to -1, the next lock would only bring it back to 0 and
    // the pixels would stay out of reach.
    core.unlockBits();
    EXPECT_EQ(core.lockCount(), 0);
    core.lockBits();
    EXPECT_EQ(core.lockCount(), 1);
    EXPECT_NE(core.pixels(), nullptr);
    core.unlockBits();
    EXPECT_EQ(core.pixels(), nullptr);
}

TEST(SBitmapCoreTest, ReleasingKeepsSizeAndFormat)
{
    BitmapPalette palette;
    palette.count = 2;
    SBitmapCore core;
    ASSERT_TRUE(core.createBits(bmIndexed8, 5, 6, &palette, false, false));
    core.lockBits();
    // The core is released while a lock is held, so the pointer has to be cleared at once and not
    // at the unlock. The matching unlock further down then runs on a core without memory.
    core.releaseBits();
    EXPECT_FALSE(core.hasBits());
    EXPECT_EQ(core.pixels(), nullptr);
    EXPECT_EQ(core.getPalette(), nullptr);
    // The row size is cleared along with the memory, while width, height and format stay readable.
    EXPECT_EQ(core.rowBytes(), 0);
    EXPECT_EQ(core.width(), 5);
    EXPECT_EQ(core.height(), 6);
    EXPECT_EQ(core.format(), uint32_t(bmIndexed8));
    expectPixel(readAt(core, 0, 0), {0, 0, 0, 0});
    core.unlockBits();

    // Creating again over existing memory must not lose it (LeakSanitizer).
    ASSERT_TRUE(core.createBits(bmArgb32, 3, 3, nullptr, false, false));
    // The second creation replaces the 3 x 3 block, and the row size of 4 * 4 = 16 shows that the
    // new size took effect.
    ASSERT_TRUE(core.createBits(bmArgb32, 4, 4, nullptr, false, false));
    EXPECT_EQ(core.rowBytes(), 16);
}

TEST(SBitmapCoreTest, LogicalSizeClampsReadsInsideTheStorage)
{
    SBitmapCore core;
    // The visible size is 3 x 2, but the memory is laid out for 8 x 8, so a row takes 8 * 4 = 32
    // bytes.
    ASSERT_TRUE(core.createBitsWithLogicalSize(bmArgb32, 3, 2, 8, 8, nullptr, false, false));
    EXPECT_EQ(core.width(), 3);
    EXPECT_EQ(core.height(), 2);
    EXPECT_EQ(core.rowBytes(), 32);
    core.lockBits();
    const uint32_t word = 0x80402010;
    // The word goes to pixel (2, 1), the last visible one. Reading (7, 7) must return it: that
    // position exists in the memory, but the clamp follows the visible size.
    std::memcpy(core.pixels() + 1 * core.rowBytes() + 2 * 4, &word, 4);
    expectPixel(readAt(core, 7, 7), {0x10, 0x20, 0x40, 0x80});
    core.unlockBits();
}

} // namespace
} // namespace coreplayer
