// The texture format table as a renderer adjusts it to the driver: BGRA
// uploads of the player's byte order, and 16-bit textures for 32-bit and
// palette pixels.

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "player/gpu/renderer/TextureFormatTable.h"

namespace coreplayer {
namespace {

using Table = TextureFormatTable;

struct FormatCase {
    bool sixteenBit;
    bool bgra;
    int32_t row;
    uint32_t internalFormat;
    uint32_t format;
    uint32_t uploadRow;
    bool swizzle;
};

const FormatCase kFormatCases[] = {
    // The shader swaps the player's byte order when GL cannot.
    {false, false, Table::kBgrx8888, GL_RGB, GL_RGBA, 10, true},
    {false, false, Table::kBgra8888, GL_RGBA, GL_RGBA, 11, true},
    {false, false, Table::kBgra8888Other, GL_RGBA, GL_RGBA, 12, true},
    {false, false, Table::kPalette1, GL_RGBA, 0, 11, true},
    {false, false, Table::kRgbx8888, GL_RGB, GL_RGBA, 13, false},
    {false, false, Table::kRgba8888, GL_RGBA, GL_RGBA, 15, false},
    {false, false, Table::kRgb555, GL_RGB, GL_RGB, 8, false},
    // BGRA uploads them unswapped.
    {false, true, Table::kBgrx8888, Table::kBgraExt, Table::kBgraExt, 10, false},
    {false, true, Table::kBgra8888, Table::kBgraExt, Table::kBgraExt, 11, false},
    {false, true, Table::kBgra8888Other, Table::kBgraExt, Table::kBgraExt, 12, false},
    {false, true, Table::kPalette8, GL_RGBA, 0, 11, false},
    {false, true, Table::kRgba8888, GL_RGBA, GL_RGBA, 15, false},
    // 16-bit textures take palettes and 32-bit pixels with alpha as 4444.
    {true, false, Table::kPalette1, GL_RGBA, 0, 4, false},
    {true, false, Table::kPalette4, GL_RGBA, 0, 4, false},
    {true, false, Table::kBgra8888, GL_RGBA, GL_RGBA, 4, false},
    {true, false, Table::kBgra8888Other, GL_RGBA, GL_RGBA, 4, false},
    {true, false, Table::kBgrx8888, GL_RGB, GL_RGBA, 10, true},
    {true, true, Table::kBgrx8888, Table::kBgraExt, Table::kBgraExt, 10, false},
    {true, true, Table::kBgra8888, Table::kBgraExt, Table::kBgraExt, 4, false},
    // Past the table: the end row.
    {false, false, 99, 0, 0, 16, false},
};

TEST(TextureFormatTableTest, InitializeAdjustsTheRowsToTheDriver)
{
    for (const FormatCase& c : kFormatCases) {
        Table table;
        table.initialize(c.sixteenBit, c.bgra);
        const TextureFormat& row = table.row(c.row);
        SCOPED_TRACE(::testing::Message() << "row " << c.row << " sixteenBit " << c.sixteenBit << " bgra " << c.bgra);
        EXPECT_EQ(row.internalFormat, c.internalFormat);
        EXPECT_EQ(row.format, c.format);
        EXPECT_EQ(row.uploadRow, c.uploadRow);
        EXPECT_EQ(table.formatNeedsSwizzle(c.row), c.swizzle);
    }
}

TEST(TextureFormatTableTest, InitializingAgainStartsFromTheFirstTable)
{
    Table table;
    table.initialize(true, true);
    table.initialize(false, false);
    EXPECT_EQ(table.row(Table::kBgra8888).uploadRow, 11u);
    EXPECT_EQ(table.row(Table::kBgra8888).format, uint32_t(GL_RGBA));
    EXPECT_TRUE(table.formatNeedsSwizzle(Table::kBgra8888));
}

} // namespace
} // namespace coreplayer
