// Pixel rows of every texture format read as and written from 8-bit red,
// green, blue and alpha: palettes, 4444 with its ordered dither, 5551, 555,
// 565 with their widening, and the byte orders.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "player/gpu/renderer/PixelRowConverter.h"
#include "player/gpu/renderer/TextureFormatTable.h"

namespace coreplayer {
namespace {

using Table = TextureFormatTable;
using Rgba = std::array<uint8_t, 4>;

// Player pixels: alpha, red, green, blue from the top byte down.
const uint32_t kPalette[16] = {0x11223344, 0xff102030, 0, 0, 0, 0, 0, 0, 0, 0, 0x80a0b0c0};

struct ReadCase {
    int32_t row;
    std::vector<uint8_t> stored;
    int32_t x;
    Rgba rgba;
};

const ReadCase kReadCases[] = {
    {Table::kPalette1, {0x80}, 0, {0x10, 0x20, 0x30, 0xff}},
    {Table::kPalette1, {0x80}, 1, {0x22, 0x33, 0x44, 0x11}},
    {Table::kPalette2, {0x04}, 2, {0x10, 0x20, 0x30, 0xff}},
    {Table::kPalette4, {0x3a}, 1, {0xa0, 0xb0, 0xc0, 0x80}},
    {Table::kPalette8, {0x00, 0x0a}, 1, {0xa0, 0xb0, 0xc0, 0x80}},
    // 4-bit channels times 17.
    {Table::kRgba4444, {0x0f, 0xf8}, 0, {255, 136, 0, 255}},
    // 5-bit v as (v shl 3) | (v & 7); the alpha bit gives 255 or 0.
    {Table::kRgba5551, {0xf0, 0x87}, 0, {9, 255, 128, 255}},
    {Table::kRgba5551Other, {0xf0, 0x07}, 0, {9, 255, 128, 0}},
    {Table::kRgb555, {0xf0, 0x07}, 0, {9, 255, 128, 255}},
    // 6-bit green as (v shl 2) | (v & 3).
    {Table::kRgb565, {0x21, 0x08}, 0, {9, 5, 9, 255}},
    {Table::kRgb565, {0xff, 0xff}, 0, {255, 255, 255, 255}},
    {Table::kRgb888, {0, 0, 0, 1, 2, 3}, 1, {1, 2, 3, 255}},
    {Table::kBgrx8888, {3, 2, 1, 9}, 0, {1, 2, 3, 255}},
    {Table::kBgra8888, {3, 2, 1, 7}, 0, {1, 2, 3, 7}},
    {Table::kBgra8888Other, {3, 2, 1, 7}, 0, {1, 2, 3, 7}},
    {Table::kRgbx8888, {1, 2, 3, 9}, 0, {1, 2, 3, 255}},
    {Table::kAlpha8, {0, 7}, 1, {7, 7, 7, 7}},
    {Table::kRgba8888, {1, 2, 3, 4}, 0, {1, 2, 3, 4}},
};

TEST(PixelRowConverterTest, ReadsEveryRowAsRgba)
{
    for (ReadCase c : kReadCases) {
        auto converter = PixelRowConverter::make(c.row, c.stored.data(), int64_t(c.stored.size()), kPalette);
        ASSERT_NE(converter, nullptr);
        Rgba rgba{};
        converter->readRgbaRow(c.x, 0, rgba.data(), 1);
        EXPECT_EQ(rgba, c.rgba) << "row " << c.row << " x " << c.x;
    }
}

struct WriteCase {
    int32_t row;
    int32_t x;
    int32_t y;
    Rgba rgba;
    // The pixel's bytes, written over a row of 0xee.
    std::vector<uint8_t> stored;
};

const WriteCase kWriteCases[] = {
    // Ordered dither first: 0 at (0, 0), 8 at (1, 0), 15 at (0, 3),
    // saturating; then each channel's top 4 bits.
    {Table::kRgba4444, 0, 0, {255, 136, 0, 255}, {0x0f, 0xf8}},
    {Table::kRgba4444, 1, 0, {0x78, 0, 0, 0xff}, {0x0f, 0x80}},
    {Table::kRgba4444, 0, 3, {0xf1, 0x10, 0x01, 0x00}, {0x10, 0xf1}},
    {Table::kRgba5551, 0, 0, {255, 0, 8, 128}, {0x01, 0xfc}},
    {Table::kRgba5551Other, 0, 0, {255, 0, 8, 127}, {0x01, 0x7c}},
    {Table::kRgb555, 0, 0, {255, 0, 8, 255}, {0x01, 0x7c}},
    {Table::kRgb565, 0, 0, {0, 4, 0, 0}, {0x20, 0x00}},
    {Table::kRgb565, 0, 0, {255, 255, 255, 0}, {0xff, 0xff}},
    {Table::kRgb888, 0, 0, {1, 2, 3, 4}, {1, 2, 3}},
    {Table::kBgrx8888, 0, 0, {1, 2, 3, 4}, {3, 2, 1, 0xee}},
    {Table::kBgra8888, 0, 0, {1, 2, 3, 4}, {3, 2, 1, 4}},
    {Table::kRgbx8888, 0, 0, {1, 2, 3, 4}, {1, 2, 3, 0xee}},
    {Table::kAlpha8, 0, 0, {9, 2, 3, 4}, {9}},
    {Table::kRgba8888, 0, 0, {1, 2, 3, 4}, {1, 2, 3, 4}},
};

TEST(PixelRowConverterTest, WritesEveryRowFromRgba)
{
    for (const WriteCase& c : kWriteCases) {
        const auto bytes = int32_t(c.stored.size());
        std::vector<uint8_t> rows(size_t(bytes * 2 * 4), 0xee);
        auto converter = PixelRowConverter::make(c.row, rows.data(), bytes * 2);
        ASSERT_NE(converter, nullptr);
        converter->writeRgbaRow(c.x, c.y, c.rgba.data(), 1);
        const auto at = rows.begin() + (c.y * bytes * 2 + c.x * bytes);
        EXPECT_EQ(std::vector<uint8_t>(at, at + bytes), c.stored) << "row " << c.row << " at " << c.x << ", " << c.y;
    }
}

TEST(PixelRowConverterTest, PalettesAreReadOnlyAndNeedTheirEntries)
{
    uint8_t byte = 0;
    EXPECT_FALSE(PixelRowConverter::make(Table::kPalette8, &byte, 1, kPalette)->canWrite());
    EXPECT_EQ(PixelRowConverter::make(Table::kPalette8, &byte, 1), nullptr);
    EXPECT_EQ(PixelRowConverter::make(Table::kNone, &byte, 1), nullptr);
}

} // namespace
} // namespace coreplayer
