#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "player/text/fontengine/scaler/BitmapFilters.h"

namespace fontengine {
namespace bitmap_filters_test {

TEST(BitmapFiltersTest, LcdFiltersSpreadOneSubpixel)
{
    std::vector<uint8_t> row = {0, 0, 0, 255, 0, 0, 0};
    applyDefaultLcdFilter(row.data(), 7, 1);
    EXPECT_EQ(row, (std::vector<uint8_t>{0, 7, 78, 85, 78, 7, 0}));
    std::vector<uint8_t> light = {0, 0, 255, 0, 0};
    applyLightLcdFilter(light.data(), 5, 1);
    EXPECT_EQ(light, (std::vector<uint8_t>{0, 85, 85, 85, 0}));
    std::vector<uint8_t> edges = {255, 255, 0, 0, 255, 255};
    applyDefaultLcdFilter(edges.data(), 3, 2);
    EXPECT_EQ(edges, (std::vector<uint8_t>{163, 163, 85, 85, 163, 163})) << "rows filter apart; outside counts 0";
}

// Rows whose ends are empty are filtered as one run; the result must be
// that of filtering each row alone, whichever ends are empty.
TEST(BitmapFiltersTest, LcdFiltersKeepRowsApartWhenRunningThemTogether)
{
    struct Case {
        const char* what;
        int32_t rowBytes;
        int32_t emptyLeft, emptyRight; // subpixels left empty at each row's ends
    };
    const Case cases[] = {
        {"wide empty ends", 30, 3, 3},
        {"ends as wide as the filter", 12, 2, 2},
        {"one empty subpixel each side", 9, 1, 1},
        {"empty on the left only", 9, 2, 0},
        {"empty on the right only", 9, 0, 2},
        {"no empty ends", 6, 0, 0},
        {"rows shorter than the filter", 1, 0, 0},
        {"a long row", 1200, 2, 2},
    };
    using Filter = void (*)(uint8_t*, int32_t, int32_t);
    std::mt19937 random(11);
    for (const Case& c : cases) {
        for (Filter filter : {Filter(applyDefaultLcdFilter), Filter(applyLightLcdFilter)}) {
            const int32_t height = 5;
            std::vector<uint8_t> pixels(size_t(c.rowBytes * height));
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = c.emptyLeft; x < c.rowBytes - c.emptyRight; ++x)
                    pixels[size_t(y * c.rowBytes + x)] = uint8_t(y == 2 ? 0 : random());
            }
            std::vector<uint8_t> rowByRow = pixels;
            for (int32_t y = 0; y < height; ++y)
                filter(rowByRow.data() + y * c.rowBytes, c.rowBytes, 1);
            filter(pixels.data(), c.rowBytes, height);
            EXPECT_EQ(pixels, rowByRow) << c.what;
        }
    }
}

TEST(BitmapFiltersTest, MonochromeSetsBitsFromTheThresholdOn)
{
    std::vector<uint8_t> pixels = {128, 127, 255, 0, 0, 0, 0, 0, 200, 1,
                                   0,   0,   0,   0, 0, 0, 0, 0, 0,   128};
    EXPECT_EQ(convertToMonochrome(pixels.data(), 10, 2, 128), 2);
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), (std::vector<uint8_t>{0xA0, 0x80, 0x00, 0x40}));
}

// Eight pixels are packed at once: every coverage value, at every position
// of its byte, against every threshold the engines use.
TEST(BitmapFiltersTest, MonochromeBitsMatchTheThresholdRuleForEveryValue)
{
    for (int32_t threshold = 0; threshold <= 128; ++threshold) {
        for (int32_t shift = 0; shift < 8; ++shift) {
            std::vector<uint8_t> pixels(263);
            for (int32_t x = 0; x < 263; ++x)
                pixels[x] = uint8_t(x < shift ? 0 : x - shift);
            const std::vector<uint8_t> coverage = pixels;
            ASSERT_EQ(convertToMonochrome(pixels.data(), 263, 1, threshold), 33);
            for (int32_t x = 0; x < 263; ++x) {
                const bool set = (pixels[x / 8] >> (7 - x % 8)) & 1;
                ASSERT_EQ(set, coverage[x] >= threshold) << "threshold " << threshold << " pixel " << x;
            }
        }
    }
}

// A row's last pixels are packed from eight bytes that run on into the next
// row: rows of every tail length, under thresholds that a stray byte of the
// next row would pass.
TEST(BitmapFiltersTest, MonochromeRowsEndAtTheirWidth)
{
    std::mt19937 random(5);
    for (int32_t width = 1; width <= 19; ++width) {
        for (int32_t threshold : {0, 1, 128}) {
            const int32_t height = 3;
            std::vector<uint8_t> pixels(size_t(width * height));
            for (uint8_t& p : pixels)
                p = random() % 3 ? uint8_t(random()) : 255;
            const std::vector<uint8_t> coverage = pixels;
            const int32_t rowBytes = convertToMonochrome(pixels.data(), width, height, threshold);
            ASSERT_EQ(rowBytes, (width + 7) / 8);
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < 8 * rowBytes; ++x) {
                    const bool set = (pixels[size_t(y * rowBytes + x / 8)] >> (7 - x % 8)) & 1;
                    ASSERT_EQ(set, x < width && coverage[size_t(y * width + x)] >= threshold)
                        << "width " << width << " threshold " << threshold << " row " << y << " pixel " << x;
                }
            }
        }
    }
}

} // namespace bitmap_filters_test
} // namespace fontengine
