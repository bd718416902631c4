/*
 * Checks the engine's built-in font, first as raw sfnt bytes and then as an opened face. One test
 * reads the header and directory straight from the array; the other opens a source and a font
 * object and compares metrics, glyph 0 and the mapping with fixed values. Each test passes one
 * error word through its calls and expects it to be 0 at the end.
 */
#include <gtest/gtest.h>

#include "player/text/fontengine/FontEngineTestClient.h"
#include "player/text/fontengine/font/BuiltinFont.h"
#include "player/text/fontengine/font/CharacterMap.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/FontSource.h"
#include "player/text/fontengine/font/FontTableReader.h"
#include "player/text/fontengine/font/SfntDirectory.h"

namespace fontengine {
namespace builtin_font_test {

TEST(BuiltinFontTest, HoldsElevenTablesInDirectoryOrder)
{
    const SfntBytes bytes(kBuiltinFontData, kBuiltinFontLength);
    int32_t error = 0;
    const SfntHeader header = readSfntHeader(&error, bytes, 0);
    EXPECT_EQ(header.version, makeTag('O', 'T', 'T', 'O'));
    ASSERT_EQ(header.numTables, 11u);
    const char* order[] = {"CFF ", "OS/2", "VORG", "cmap", "head", "hhea", "hmtx", "maxp", "post", "vhea", "vmtx"};
    for (uint32_t i = 0; i < 11; ++i) {
        const char* t = order[i];
        // Directory records follow the 12-byte header, take 16 bytes each and begin with their
        // tag, so record 2, 'VORG', is read at 12 + 32 = 44.
        EXPECT_EQ(bytes.read32(&error, 12 + 16 * i), makeTag(t[0], t[1], t[2], t[3])) << t;
    }
    EXPECT_EQ(error, 0);
}

TEST(BuiltinFontTest, OpensWithItsListedMetricsAndMapsEverythingToGlyphZero)
{
    test::TestClient client;
    int32_t error = 0;
    FontSource* source = createBuiltinFontSource(&client, &error);
    FontObject* font = openFontObject(&client, &error, source, 0);
    ASSERT_NE(font, nullptr) << error;
    int32_t values[4] = {};
    EXPECT_EQ(getUnitsPerEm(font), 1000u);
    getFontBoundingBox(font, &values[0], &values[1], &values[2], &values[3]);
    EXPECT_EQ(std::vector<int32_t>(values, values + 4), (std::vector<int32_t>{0, 0, 500, 700}));
    getLineMetrics(font, &values[0], &values[1], &values[2]);
    EXPECT_EQ(std::vector<int32_t>(values, values + 3), (std::vector<int32_t>{678, -322, 200}));
    getUnderlineMetrics(font, &values[0], &values[1]);
    EXPECT_EQ(std::vector<int32_t>(values, values + 2), (std::vector<int32_t>{-75, 50}));
    EXPECT_EQ(getAdvanceWidth(&error, font, 0), 500);
    EXPECT_EQ(getAdvanceHeight(&error, font, 0), 700);
    EXPECT_EQ(getVerticalOrigin(&error, font, 0), 700);
    EXPECT_EQ(getWeightClass(font), 400);
    EXPECT_TRUE(hasCffOutlines(font));
    // The limits of the BMP, the first code point above it and the last of Unicode stand beside
    // ordinary characters, to catch a lookup that goes wrong at a range's edge.
    for (uint32_t c : {0x0u, 0x20u, 0x41u, 0x7Fu, 0xE9u, 0x4E00u, 0xFFFEu, 0xFFFFu, 0x10000u, 0x10FFFFu})
        EXPECT_EQ(glyphForChar(&error, font, c), 0u) << c;
    EXPECT_EQ(error, 0);
    destroyFontObject(font);
    destroyFontSource(source);
    EXPECT_EQ(client.liveBlocks(), 0u);
}

} // namespace builtin_font_test
} // namespace fontengine
