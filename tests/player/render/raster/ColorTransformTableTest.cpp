// Colour-transform tables: when none is needed, the alpha-only form of
// newer movies, full channel tables with clamping, and the three ways of
// applying them to premultiplied runs.

#include <gtest/gtest.h>

#include "player/render/raster/ColorTransformTable.h"

namespace coreplayer {
namespace {

// Builds colour transforms from multipliers in 256ths and plain offsets, turns them into tables
// and checks both the table entries and the pixels they produce. Each test first calls
// buildColorTransformTable, whose result tells whether a table is needed at all, and only then
// reads the table or hands it to applyColorTransformTable, which rewrites a run in place. The
// movie version, the transform and the fill's transparency together decide the mode, and the mode
// decides how a pixel is mapped.
ColorTransform transformOf(int16_t alphaMultiplier, int16_t alphaOffset = 0, int16_t redMultiplier = 256,
                           int16_t redOffset = 0)
{
    // Green and blue keep their defaults, which have to be the identity: otherwise the identity
    // case below would need a table.
    ColorTransform t;
    t.alpha = {alphaMultiplier, alphaOffset};
    t.red = {redMultiplier, redOffset};
    return t;
}

TEST(ColorTransformTableTest, WhenATableIsMadeAndItsMode)
{
    const ColorTransform identity = transformOf(256);
    const ColorTransform halfAlpha = transformOf(128);
    const ColorTransform redOffset = transformOf(256, 0, 256, 10);
    const ColorTransform negativeAlphaOffset = transformOf(256, -5);
    // The same transform appears under two versions, and the same red offset on two kinds of fill,
    // so that one input at a time changes the mode. A negative alpha offset turns even an opaque
    // fill transparent, since its alpha drops below 255.
    struct Case {
        const char* what;
        int32_t version;
        const ColorTransform* transform;
        bool transparent;
        bool made;
        // Compared only when a table is made; the 0 in the first two rows is never looked at.
        int mode;
    } const cases[] = {
        {"no transform", 9, nullptr, false, false, 0},
        {"identity", 9, &identity, true, false, 0},
        {"alpha-only 0.5, version 7", 7, &halfAlpha, false, true, ColorTransformTable::kAlphaOnly},
        {"alpha-only 0.5, version 6", 6, &halfAlpha, false, true, ColorTransformTable::kTransparent},
        {"red offset on an opaque fill", 9, &redOffset, false, true, ColorTransformTable::kOpaque},
        {"red offset on a transparent fill", 9, &redOffset, true, true, ColorTransformTable::kTransparent},
        {"negative alpha offset", 9, &negativeAlphaOffset, false, true, ColorTransformTable::kTransparent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ColorTransformTable table{};
        EXPECT_EQ(buildColorTransformTable(c.version, c.transform, c.transparent, table), c.made);
        if (c.made) {
            EXPECT_EQ(table.mode, c.mode);
        }
    }
}

TEST(ColorTransformTableTest, AlphaOnlyHalvesAllFourChannelsInNewerMovies)
{
    const ColorTransform half = transformOf(128);
    ColorTransformTable table{};
    ASSERT_TRUE(buildColorTransformTable(7, &half, false, table));
    // Premultiplied channels can be halved together without dividing by alpha first. The results
    // round down: 255 * 128 / 256 is 127.
    WidePixel run[] = {{200, 100, 50, 250}, {255, 255, 255, 255}};
    applyColorTransformTable(table, run, 2);
    EXPECT_EQ(run[0].blue, 100);
    EXPECT_EQ(run[0].green, 50);
    EXPECT_EQ(run[0].red, 25);
    EXPECT_EQ(run[0].alpha, 125);
    EXPECT_EQ(run[1].alpha, 127);

    ColorTransformTable older{};
    ASSERT_TRUE(buildColorTransformTable(6, &half, false, older));
    EXPECT_EQ(older.alpha[255], 127);
    // Version 6 leaves the colour table at the identity and halves alpha alone.
    EXPECT_EQ(older.red[200], 200) << "full channel tables";

    // A multiplier of -1 takes 9 to -9, which must clamp to 0 in every channel and not wrap round
    // to a large value.
    const ColorTransform negative = transformOf(-256);
    ColorTransformTable hidden{};
    ASSERT_TRUE(buildColorTransformTable(8, &negative, false, hidden));
    WidePixel pixel[] = {{9, 9, 9, 9}};
    applyColorTransformTable(hidden, pixel, 1);
    EXPECT_EQ(pixel[0].alpha, 0);
    EXPECT_EQ(pixel[0].red, 0);
}

TEST(ColorTransformTableTest, ChannelTablesClampAndAlphaZeroStaysZero)
{
    // Offsets are added after the multiplication and the sum is clamped to 0..255. Alpha 1 gives 2
    // + 10 = 12 and alpha 200 gives 410, cut to 255; red 0 gives 300, also cut, and red 255 gives
    // -255 + 300 = 45.
    const ColorTransform t = transformOf(512, 10, -256, 300);
    ColorTransformTable table{};
    ASSERT_TRUE(buildColorTransformTable(9, &t, true, table));
    // The formula alone would give 10, making empty pixels visible.
    EXPECT_EQ(table.alpha[0], 0) << "forced";
    EXPECT_EQ(table.alpha[1], 12);
    EXPECT_EQ(table.alpha[200], 255);
    EXPECT_EQ(table.red[0], 255);
    EXPECT_EQ(table.red[100], 200);
    EXPECT_EQ(table.red[255], 45);
    EXPECT_EQ(table.green[77], 77);
    // The table also keeps the multiplier and offset as given, signed and unclamped.
    EXPECT_EQ(table.redMultiplier, -256);
    EXPECT_EQ(table.alphaOffset, 10);
}

TEST(ColorTransformTableTest, TransparentModeUnpremultipliesAndDropsVanishingPixels)
{
    ColorTransform t = transformOf(128, -64);
    t.green = {256, 40};
    ColorTransformTable table{};
    // The fill is passed as opaque, yet the alpha change alone brings about the transparent mode.
    ASSERT_TRUE(buildColorTransformTable(9, &t, false, table));
    ASSERT_EQ(table.mode, ColorTransformTable::kTransparent);
    WidePixel run[] = {{60, 20, 100, 100}, {255, 255, 255, 120}, {10, 10, 10, 255}};
    applyColorTransformTable(table, run, 3);
    // Alpha 100 becomes 100 * 128 / 256 - 64 < 0, so the pixel vanishes.
    EXPECT_EQ(run[0].alpha, 0);
    EXPECT_EQ(run[0].red, 0);
    // Green has an offset of 40, but a vanished pixel must carry no colour, as a premultiplied
    // colour at alpha 0 would still add light when blended.
    EXPECT_EQ(run[0].green, 0);
    // Alpha 120 becomes 0 as well; alpha 255 becomes 63.
    EXPECT_EQ(run[1].alpha, 0);
    EXPECT_EQ(run[2].alpha, 63);
    // Colours are mapped straight and then scaled by the new alpha plus 1, here 64 / 256: blue 10
    // ends as 2, and green 10 + 40 = 50 ends as 12.
    EXPECT_EQ(run[2].blue, (64 * 10) >> 8);
    EXPECT_EQ(run[2].green, (64 * 50) >> 8);

    ColorTransform brighter = transformOf(256);
    brighter.red = {256, 50};
    ColorTransformTable premultiplied{};
    ASSERT_TRUE(buildColorTransformTable(9, &brighter, true, premultiplied));
    WidePixel half[] = {{0, 0, 64, 128}};
    applyColorTransformTable(premultiplied, half, 1);
    // Red 64 at alpha 128 is 127 straight, 177 after the offset, 88 again
    // premultiplied by (128 + 1) / 256.
    EXPECT_EQ(half[0].alpha, 128);
    EXPECT_EQ(half[0].red, (129 * 177) >> 8);
}

TEST(ColorTransformTableTest, OpaqueModeMapsChannelsStraight)
{
    const ColorTransform t = transformOf(256, 0, 128, 0);
    ColorTransformTable table{};
    ASSERT_TRUE(buildColorTransformTable(9, &t, false, table));
    ASSERT_EQ(table.mode, ColorTransformTable::kOpaque);
    WidePixel run[] = {{7, 8, 200, 255}};
    applyColorTransformTable(table, run, 1);
    // At alpha 255 straight and premultiplied colours are the same, so the table entry is the
    // result: 200 * 128 / 256 is 100.
    EXPECT_EQ(run[0].red, 100);
    EXPECT_EQ(run[0].green, 8);
    EXPECT_EQ(run[0].alpha, 255);
}

} // namespace
} // namespace coreplayer
