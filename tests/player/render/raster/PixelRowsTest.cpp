// The rasterizer's tables and the row functions of each destination kind:
// saturating packing, ordered dither, 16- and 32-bit reads, the buffer-end
// rule and the source-over blend.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "player/render/raster/PixelRows.h"
#include "player/render/raster/RasterTables.h"

namespace coreplayer {
namespace {

// A surface of whole rows followed by guard words the functions must not touch.
struct RowsSurface {
    static constexpr uint32_t kGuard = 0xdeadbeef;

    // The byte count is divided by four and rounded down, so the four guard words begin right
    // after the last pixel when the surface's bytes are a multiple of four. For 4 x 2 pixels of 4
    // bytes, words 0 to 7 are pixels and 8 to 11 are guards.
    RowsSurface(int32_t width, int32_t height, int32_t bytesPerPixel, int32_t kind)
        : rowBytes(width * bytesPerPixel), memory(size_t(rowBytes * height / 4 + 4), kGuard)
    {
        std::fill_n(memory.begin(), rowBytes * height / 4, 0u);
        // The row works on the vector's own storage, so a surface must not be copied or its memory
        // resized after this.
        row.attach(reinterpret_cast<uint8_t*>(memory.data()), rowBytes, height, kind);
    }
    uint32_t word(int32_t x, int32_t y) const { return memory[size_t(y * rowBytes / 4 + x)]; }
    // A 16-bit pixel is half a word, so the offset is counted in bytes and the value is copied
    // out; reading it through a cast pointer would break the aliasing rules.
    uint16_t half(int32_t x, int32_t y) const
    {
        uint16_t value;
        std::memcpy(&value, reinterpret_cast<const uint8_t*>(memory.data()) + y * rowBytes + 2 * x, 2);
        return value;
    }
    bool guardsIntact(int32_t height) const
    {
        for (size_t i = size_t(rowBytes * height / 4); i < memory.size(); ++i) {
            if (memory[i] != kGuard)
                return false;
        }
        return true;
    }

    // Declared before memory because members are initialised in declaration order and memory's
    // size is computed from it.
    int32_t rowBytes;
    std::vector<uint32_t> memory;
    RasterRowState row;
};

// Arguments run blue, green, red, alpha, the reverse of how a 32-bit pixel reads in hex.
WidePixel rowsPixel(int b, int g, int r, int a)
{
    return WidePixel{uint16_t(b), uint16_t(g), uint16_t(r), uint16_t(a)};
}

void expectRowsPixel(const WidePixel& p, int b, int g, int r, int a)
{
    EXPECT_EQ(p.blue, b);
    EXPECT_EQ(p.green, g);
    EXPECT_EQ(p.red, r);
    EXPECT_EQ(p.alpha, a);
}

// Index 0 of both reciprocal tables holds 0, as there is no quotient for it. The other entries
// checked are truncated quotients: 65280 / 255 is 256, and 2^24 / 3 is kept as 5592405. A five-bit
// value v expands to 8v + 7, so 13 gives 111, except that 12 and 28 repeat the entry below them.
TEST(RasterTablesTest, EntriesAtTheirEdges)
{
    const RasterTables& t = rasterTables();
    struct Case {
        const char* what;
        uint64_t value;
        uint64_t expected;
    } const cases[] = {
        {"reciprocal255[0]", t.reciprocal255[0], 0},
        {"reciprocal255[1]", t.reciprocal255[1], 65280},
        {"reciprocal255[255]", t.reciprocal255[255], 256},
        {"reciprocal24[0]", t.reciprocal24[0], 0},
        {"reciprocal24[3]", t.reciprocal24[3], 5592405},
        {"reciprocal24[512]", t.reciprocal24[512], 32768},
        {"pack555Red[32] saturates", t.pack555Red[32], 31u << 10},
        {"pack555Green[32] saturates", t.pack555Green[32], 31u << 5},
        {"pack555Blue[32] saturates", t.pack555Blue[32], 31},
        {"pack555Blue[7]", t.pack555Blue[7], 7},
        {"expand5To8[1]", t.expand5To8[1], 15},
        {"expand5To8[12] repeats 11", t.expand5To8[12], 95},
        {"expand5To8[13]", t.expand5To8[13], 111},
        {"expand5To8[28] repeats 27", t.expand5To8[28], 223},
        {"expand5To8[31]", t.expand5To8[31], 255},
        {"expand5To8Red[31]", t.expand5To8Red[31], 0xffff0000u},
        {"expand5To8Green[12]", t.expand5To8Green[12], 95u << 8},
        {"dither (x 0, y 0)", t.ditherMatrix4x4[0], 7},
        {"dither (x 3, y 1)", t.ditherMatrix4x4[7], 3},
        {"dither (x 1, y 3)", t.ditherMatrix4x4[13], 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.value, c.expected);
    }
    EXPECT_FLOAT_EQ(t.reciprocalFloat[4], 0.25f);
    // A range is required of the thread count, not one value, so a single thread passes too.
    EXPECT_GE(t.threadCount, 1);
    EXPECT_LE(t.threadCount, 15);
}

TEST(PixelRowsTest, DitheredSixteenBitWritesChangeOnlyWhereTheOffsetCrossesAStep)
{
    const RasterTables& t = rasterTables();
    struct Case {
        int channel;
    } const cases[] = {{0}, {4}, {255}, {100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel);
        RowsSurface surface(4, 4, 2, kDestination555);
        surface.row.ditherFlag = true;
        // Equal channels let one expected level serve for all three fields of a pixel.
        const std::vector<WidePixel> run(4, rowsPixel(c.channel, c.channel, c.channel, 255));
        for (int32_t y = 0; y < 4; ++y) {
            // The row has to be chosen before the write: it decides where the pixels land and
            // which line of the dither matrix applies.
            surface.row.setRow(y);
            surface.row.writeRow(surface.row, 0, 4, run.data(), 0);
            for (int32_t x = 0; x < 4; ++x) {
                // Channel 4 becomes 1 at offset 7 (11 >> 3) but stays 0 at offset 3 (7 >> 3).
                // Channel 255 at offset 7 would give 32, which does not fit five bits, hence the
                // cap at 31.
                const uint32_t level = std::min((c.channel + t.ditherMatrix4x4[y * 4 + x]) >> 3, 31);
                EXPECT_EQ(surface.half(x, y), level << 10 | level << 5 | level) << x << "," << y;
            }
        }
    }
}

// Each channel loses its low three bits without rounding: 15 becomes 1 and 247 becomes 30, where
// rounding would give 2 and 31. Bit 15 is clear in both results, whether alpha was 0 or 255.
TEST(PixelRowsTest, PlainSixteenBitWriteTruncatesAndDropsAlpha)
{
    RowsSurface surface(2, 1, 2, kDestination555);
    const WidePixel run[] = {rowsPixel(255, 8, 16, 0), rowsPixel(7, 15, 247, 255)};
    // No setRow call comes first, so this relies on attach leaving the row at 0.
    surface.row.writeRow(surface.row, 0, 2, run, 0);
    EXPECT_EQ(surface.half(0, 0), 2 << 10 | 1 << 5 | 31);
    EXPECT_EQ(surface.half(1, 0), 30 << 10 | 1 << 5 | 0);
}

TEST(PixelRowsTest, ThirtyTwoBitWriteKeepsOrForcesAlpha)
{
    RowsSurface surface(2, 1, 4, kDestinationAlpha32);
    const WidePixel run[] = {rowsPixel(1, 2, 3, 4), rowsPixel(0x10, 0x20, 0x30, 0x40)};
    surface.row.writeRow(surface.row, 0, 2, run, 0);
    EXPECT_EQ(surface.word(0, 0), 0x04030201u);
    // A run is read from its first element whatever x0 is, so run[0] lands on pixel 1, replaces
    // what the first write put there, and has its alpha 4 turned into 0xff.
    surface.row.writeRow(surface.row, 1, 2, run, kWriteForceOpaque);
    EXPECT_EQ(surface.word(1, 0), 0xff030201u);
}

TEST(PixelRowsTest, ReadersWidenAndHonourTheOpaqueDestination)
{
    RowsSurface sixteen(3, 1, 2, kDestination555);
    // White, then red alone at 12 and blue alone at 28, the two steps where the expansion repeats
    // an entry. The format has no alpha, so 255 is read for it.
    const uint16_t stored[] = {0x7fff, 12 << 10, 28};
    std::memcpy(sixteen.memory.data(), stored, sizeof stored);
    WidePixel read[3];
    sixteen.row.readRow(sixteen.row, 0, 3, read);
    expectRowsPixel(read[0], 255, 255, 255, 255);
    expectRowsPixel(read[1], 0, 0, 95, 255);
    expectRowsPixel(read[2], 223, 0, 0, 255);

    // Alpha reads as 255 when the kind is kDestinationOpaque32 and the flag is set; either one
    // alone leaves the stored 0x40.
    struct Case {
        int32_t kind;
        bool opaqueDestination;
        int expectedAlpha;
    } const cases[] = {{kDestinationOpaque32, true, 255},
                       {kDestinationOpaque32, false, 0x40},
                       {kDestinationAlpha32, true, 0x40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " opaque " << c.opaqueDestination);
        RowsSurface surface(1, 1, 4, c.kind);
        surface.memory[0] = 0x40302010;
        surface.row.opaqueDestination = c.opaqueDestination;
        surface.row.readRow(surface.row, 0, 1, read);
        expectRowsPixel(read[0], 0x10, 0x20, 0x30, c.expectedAlpha);
    }
}

// Row 1 is the last of two, words 4 to 7, so a run that leaves it leaves the buffer too. With
// offset 2 and a run of five, pixels 2 and 3 are written and three are dropped. With offset 9 the
// space left would be negative and has to count as none.
TEST(PixelRowsTest, RunsStopAtTheBufferEnd)
{
    const std::vector<WidePixel> run(8, rowsPixel(1, 1, 1, 1));
    struct Case {
        const char* what;
        int32_t pixelXOffset, x0, x1;
        int written;
    } const cases[] = {
        {"run inside the last row", 0, 0, 4, 4},
        {"run crossing the end", 2, 0, 5, 2},
        {"run starting at the end", 4, 0, 3, 0},
        {"run starting past the end", 9, 0, 3, 0},
        {"empty run", 0, 2, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RowsSurface surface(4, 2, 4, kDestinationAlpha32);
        surface.row.setRow(1);
        surface.row.pixelXOffset = c.pixelXOffset;
        surface.row.writeRow(surface.row, c.x0, c.x1, run.data(), 0);
        SolidColor color;
        color.prepare(0x01010101);
        // This puts down the same word as the write above, so the count below covers pixels
        // reached by either function, and the guards cover both.
        fillSolid32(surface.row, color, c.x0, c.x1, false);
        int written = 0;
        for (int32_t x = 0; x < 4; ++x)
            written += surface.word(x, 1) == 0x01010101;
        EXPECT_EQ(written, c.written);
        EXPECT_TRUE(surface.guardsIntact(2));

        // The nines mark entries the reader has not filled: after a run cut to two pixels, read[2]
        // must still hold 9.
        std::vector<WidePixel> read(8, rowsPixel(9, 9, 9, 9));
        surface.row.readRow(surface.row, c.x0, c.x1, read.data());
        EXPECT_EQ(read[size_t(c.written)].blue, 9) << "read beyond the end";
    }
}

// Only the rectangle (2, 6, 3, 5) of a 10 x 10 surface is mapped, its rows
// packed from the buffer's start: pixel (0, 0) lies 56 bytes before it.
TEST(PixelRowsTest, ARowOfAMappedRectangleReachesOnlyTheMapping)
{
    std::vector<uint32_t> buffer(8);
    RasterRowState row;
    // Pixel (x, y) lies at byte -56 + 16y + 4x of the buffer; 32 bytes are mapped and rows are 16
    // bytes apart. Thus (2, 3) is at byte 0 and (2, 4) at byte 16.
    row.attachMapped(reinterpret_cast<uint8_t*>(buffer.data()), -(2 * 4 + 3 * 16), 2 * 16, 16, 10,
                     kDestinationAlpha32);
    // Row 4 from x 3 starts at byte 20, so 12 bytes remain and a run of six is cut to three. A run
    // that starts before the mapping is refused whole, not trimmed: row 3 from x 0 would begin at
    // byte -8. Row 5 begins at byte 32, the end, and gives a null pointer as well.
    const struct {
        int32_t y, x0, x1;
        int32_t word; // index of the first pixel in the buffer, -1 for none
        int32_t count;
    } cases[] = {
        {3, 2, 6, 0, 4}, {4, 2, 6, 4, 4}, {4, 3, 9, 5, 3}, {3, 0, 6, -1, 0}, {2, 2, 6, -1, 0}, {5, 2, 6, -1, 0},
    };
    for (const auto& c : cases) {
        row.setRow(c.y);
        const RowSpan span = rowSpanOf(row, c.x0, c.x1, 4);
        EXPECT_EQ(span.first, c.word < 0 ? nullptr : reinterpret_cast<uint8_t*>(buffer.data() + c.word))
            << "row " << c.y << " from " << c.x0;
        EXPECT_EQ(span.count, c.count) << "row " << c.y << " from " << c.x0;
    }
}

TEST(PixelRowsTest, SolidFillsUseTheDitherPatternOrTheWord)
{
    SolidColor color;
    color.prepare(0x80646464);
    const RasterTables& t = rasterTables();
    for (int32_t i = 0; i < 4; ++i) {
        for (int32_t j = 0; j < 4; ++j) {
            // 0x64 is 100, so offsets up to 3 give level 12 and offsets 4 to 7 give 13. The
            // colour's alpha 0x80 has no part in it.
            const uint32_t level = (100u + t.ditherMatrix4x4[i * 4 + j]) >> 3;
            EXPECT_EQ(color.pattern[i][j], level << 10 | level << 5 | level);
        }
    }
    RowsSurface sixteen(6, 3, 2, kDestination555);
    sixteen.row.setRow(2);
    sixteen.row.pixelXOffset = 1;
    fillSolid16(sixteen.row, color, 0, 5, false);
    // The pattern column follows the surface pixel, not the place in the run: x 0 lands on pixel 1
    // with column 1, and x 3 on pixel 4 with column 0 again. Adjoining runs therefore continue one
    // pattern.
    for (int32_t x = 0; x < 5; ++x)
        EXPECT_EQ(sixteen.half(x + 1, 2), color.pattern[2][(x + 1) & 3]) << x;
    EXPECT_EQ(sixteen.half(0, 2), 0);

    RowsSurface wide(2, 1, 4, kDestinationOpaque32);
    // The opaque kind does not change the word by itself: alpha 0x80 is stored here, and the flag
    // in the next call replaces it with 0xff.
    fillSolid32(wide.row, color, 0, 1, false);
    fillSolid32(wide.row, color, 1, 2, true);
    EXPECT_EQ(wide.word(0, 0), 0x80646464u);
    EXPECT_EQ(wide.word(1, 0), 0xff646464u);
}

// Each channel becomes source + (destination * (256 - source alpha) >> 8), the source being
// premultiplied already. Alpha 0 keeps the destination in full and still adds the source colour,
// 10 + 5 = 15. Alpha 255 leaves 255 * 1 >> 8 = 0 of it. Alpha 128 halves it, rounding down: 255
// becomes 127.
TEST(PixelRowsTest, BlendOverAtTheAlphaExtremes)
{
    const WidePixel source[] = {rowsPixel(10, 20, 30, 0), rowsPixel(200, 100, 50, 255), rowsPixel(64, 0, 0, 128)};
    WidePixel destination[] = {rowsPixel(5, 6, 7, 8), rowsPixel(255, 255, 255, 255), rowsPixel(100, 255, 2, 255)};
    blendOverRow(source, destination, 3);
    expectRowsPixel(destination[0], 15, 26, 37, 8);
    expectRowsPixel(destination[1], 200, 100, 50, 255);
    expectRowsPixel(destination[2], 64 + 50, 127, 1, (128 + 127) & 0xff);
}

TEST(PixelRowsTest, CompositeWritesOrBlendsOverTheRow)
{
    RowsSurface surface(300, 1, 4, kDestinationAlpha32);
    std::fill_n(surface.memory.begin(), 300, 0xff0000ffu);
    const std::vector<WidePixel> run(300, rowsPixel(0, 0, 128, 128));
    surface.row.blendWithDestination = true;
    // Blue falls to 255 * 128 >> 8 = 127, red is the source's 128, and alpha is 128 + 127 = 255.
    // Checking pixels 0 and 299 shows that the blend reaches both ends of the run.
    compositeRow(surface.row, 0, 300, run.data());
    EXPECT_EQ(surface.word(0, 0), 0xff80007fu);
    EXPECT_EQ(surface.word(299, 0), 0xff80007fu);

    surface.row.blendWithDestination = false;
    // Without blending the old blue is gone and alpha 0x80 is stored as it is.
    compositeRow(surface.row, 0, 1, run.data());
    EXPECT_EQ(surface.word(0, 0), 0x80800000u);
}

} // namespace
} // namespace coreplayer
