/*
 * Checks the YUV to RGB table against known colours, its integer coefficients and a
 * double-precision model. Single pixels go through yuvChromaOf, which turns a U, V pair into
 * chroma terms, and then yuvToArgb, which adds the luma. The last test changes a live table and
 * expects the same contents as in one newly created.
 */
#include "player/media/video/yuv/YuvColorTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "player/media/video/yuv/YuvKernels.h"

namespace coreplayer {
namespace {

// Tables are released through YuvColorTable::destroy, so unique_ptr's default delete must not be
// used on them.
struct TableDeleter {
    void operator()(YuvColorTable* table) const { YuvColorTable::destroy(table); }
};
using TablePtr = std::unique_ptr<YuvColorTable, TableDeleter>;

uint32_t argbOf(const YuvColorTable& table, uint8_t y, uint8_t u, uint8_t v) {
    return yuvToArgb(table, yuvChromaOf(table, u, v), y);
}

// Opaque alpha is joined after the cast to unsigned, since 255 << 24 would not fit an int.
uint32_t argb(int r, int g, int b) {
    return 0xFF000000u | static_cast<uint32_t>(r << 16 | g << 8 | b);
}

struct Bt601Case {
    uint8_t y, u, v;
    uint32_t expected;
};

// The last two cases lie outside the nominal ranges and show the clamping. For 0, 0, 0 luma
// becomes 16 and each chroma offset -112, scaled to -127.5; green is then 0.344 x 127.5 + 0.714 x
// 127.5 = 134.9, so 135, while red and blue fall below zero and clamp to 0.
TEST(YuvColorTable, Bt601VideoRangeGivesTheKnownColours) {
    const TablePtr table(YuvColorTable::create(kColorMatrixBt601, false));
    const Bt601Case cases[] = {
        {16, 128, 128, argb(0, 0, 0)},     {235, 128, 128, argb(255, 255, 255)}, {81, 90, 240, argb(255, 0, 0)},
        {145, 54, 34, argb(0, 255, 1)},    {41, 240, 110, argb(0, 0, 255)},      {0, 0, 0, argb(0, 135, 0)},
        {255, 255, 255, argb(255, 120, 255)},
    };
    for (const Bt601Case& c : cases)
        EXPECT_EQ(argbOf(*table, c.y, c.u, c.v), c.expected) << int(c.y) << "," << int(c.u) << "," << int(c.v);
}

// Full range drops the offset and the scale but still limits luma to 16..235, so black comes out
// as level 16 and white as 235.
TEST(YuvColorTable, FullRangeClampsLumaBeforeScaling) {
    const TablePtr table(YuvColorTable::create(kColorMatrixBt601, true));
    EXPECT_EQ(argbOf(*table, 0, 128, 128), argbOf(*table, 16, 128, 128));
    EXPECT_EQ(argbOf(*table, 16, 128, 128), argb(16, 16, 16));
    EXPECT_EQ(argbOf(*table, 255, 128, 128), argb(235, 235, 235));
}

TEST(YuvColorTable, IntegerCoefficientsOfBothRanges) {
    struct Case {
        bool fullRange;
        int32_t expected[7];
    };
    // The first entry is the luma offset, the second the luma scale times 128, the next four the
    // chroma factors times 64, all rounded. In video range 1.1644 x 128 = 149.04 gives 149 and
    // 1.596 x 64 = 102.1 gives 102.
    const Case cases[] = {{false, {16, 149, 102, 129, 52, 25, 128}}, {true, {0, 128, 90, 113, 46, 22, 128}}};
    for (const Case& c : cases) {
        const TablePtr table(YuvColorTable::create(kColorMatrixBt601, c.fullRange));
        EXPECT_TRUE(std::equal(std::begin(c.expected), std::end(c.expected), table->coefficients)) << c.fullRange;
    }
}

// The luma term in fixed point is the scaled sample rounded to whole
// units as the chroma terms are, at every sample of both ranges.
TEST(YuvColorTable, LumaTermsAreTheScaledSamplesRounded) {
    for (bool fullRange : {false, true}) {
        const TablePtr table(YuvColorTable::create(kColorMatrixBt601, fullRange));
        const double scale = fullRange ? 1.0 : 1.1643835616438356;
        const int32_t offset = fullRange ? 0 : 16;
        for (int32_t y = 0; y < 256; ++y) {
            // Adding 128 before the shift by 8 rounds to nearest: sample 19 scales to 3.49 and
            // gives 3, sample 20 to 4.66 and gives 5. The clamp keeps the value from going
            // negative, so the cast and the shift never meet a negative number.
            const double scaled = (std::clamp(y, 16, 235) - offset) * scale;
            EXPECT_EQ(lumaTerm(*table, y), static_cast<int32_t>(scaled * 256 + 128) >> 8) << y << " full range " << fullRange;
        }
    }
}

// Rounds halves upward, then limits the result to a channel's 0..255.
int referenceChannel(double value) {
    return static_cast<int>(std::clamp(std::floor(value + 0.5), 0.0, 255.0));
}

// Every matrix (and an index that names none) in both ranges against the
// formula in double precision.
TEST(YuvColorTable, EveryMatrixAndRangeIsWithinOneOfDoublePrecision) {
    for (int32_t matrix : {0, 1, 2, 3, 7}) {
        for (bool fullRange : {false, true}) {
            const TablePtr table(YuvColorTable::create(matrix, fullRange));
            const LumaWeights k = lumaWeightsOf(matrix);
            const double sy = fullRange ? 1.0 : 255.0 / 219.0;
            const double sc = fullRange ? 1.0 : 255.0 / 224.0;
            const double offset = fullRange ? 0 : 16;
            const double g = 1 - k.kr - k.kb;
            int worst = 0;
            // Steps of 3 and 5 both divide 255, so the sweep includes the extremes 0 and 255 while
            // trying 86 x 52 x 52 samples per table.
            for (int y = 0; y < 256; y += 3) {
                for (int u = 0; u < 256; u += 5) {
                    for (int v = 0; v < 256; v += 5) {
                        const double luma = (std::clamp(y, 16, 235) - offset) * sy;
                        // Chroma is held to 112 either side of neutral in full range too, where
                        // only the scale differs.
                        const double cu = std::clamp(u - 128, -112, 112) * sc;
                        const double cv = std::clamp(v - 128, -112, 112) * sc;
                        const int r = referenceChannel(luma + (2 - 2 * k.kr) * cv);
                        const int gr = referenceChannel(luma - k.kr * (2 - 2 * k.kr) * cv / g -
                                                        k.kb * (2 - 2 * k.kb) * cu / g);
                        const int b = referenceChannel(luma + (2 - 2 * k.kb) * cu);
                        const uint32_t got = argbOf(*table, static_cast<uint8_t>(y), static_cast<uint8_t>(u),
                                                    static_cast<uint8_t>(v));
                        // Only the largest error is kept, giving one assertion per table. One
                        // level of difference is allowed because the table works in rounded
                        // integers.
                        worst = std::max({worst, std::abs(int(got >> 16 & 255) - r),
                                          std::abs(int(got >> 8 & 255) - gr), std::abs(int(got & 255) - b)});
                    }
                }
            }
            EXPECT_LE(worst, 1) << "matrix " << matrix << " full range " << fullRange;
        }
    }
}

// The return value says whether the table was rebuilt; a change of range alone is enough.
TEST(YuvColorTable, SetColorMatrixRebuildsOnlyForAnotherMatrixOrRange) {
    const TablePtr table(YuvColorTable::create(kColorMatrixBt601, false));
    EXPECT_FALSE(setColorMatrix(*table, kColorMatrixBt601, false));
    EXPECT_TRUE(setColorMatrix(*table, kColorMatrixBt709, false));
    EXPECT_EQ(table->matrix, kColorMatrixBt709);
    EXPECT_TRUE(setColorMatrix(*table, kColorMatrixBt709, true));
    EXPECT_FALSE(setColorMatrix(*table, kColorMatrixBt709, true));
    // A table that went through two changes must hold no trace of its earlier settings.
    const TablePtr fresh(YuvColorTable::create(kColorMatrixBt709, true));
    EXPECT_EQ(fresh->lumaOffset(), table->lumaOffset());
    EXPECT_EQ(fresh->lumaScale, table->lumaScale);
    EXPECT_EQ(fresh->lumaRounding, table->lumaRounding);
    EXPECT_EQ(std::memcmp(fresh->termsOfV, table->termsOfV, sizeof fresh->termsOfV), 0);
    EXPECT_EQ(std::memcmp(fresh->termsOfU, table->termsOfU, sizeof fresh->termsOfU), 0);
}

} // namespace
} // namespace coreplayer
