// The anti-aliasing tables: the built-in rows, the search of a font's record
// through a movie's table and the built-in one, the rows bracketing a size,
// their interpolation and the modulation by thickness and sharpness.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "player/text/glyph/BuiltinCSMTable.h"
#include "player/text/glyph/CSMLookup.h"

namespace coreplayer::test {
namespace {

constexpr float kPx = 1.3333334f;

// A font's tag data as the search reads it: two bytes, the name's length, the name.
std::vector<uint8_t> nameData(const std::string& name)
{
    std::vector<uint8_t> data{0, 0, uint8_t(name.size())};
    data.insert(data.end(), name.begin(), name.end());
    return data;
}

class CSMTableTest : public ::testing::Test {
protected:
    void SetUp() override { fillBuiltinCSMTable(builtin); }

    CSMFontRecordSearch search(const std::string& name, bool bold, bool italic, int32_t familyClass = 0)
    {
        data = nameData(name);
        CSMFontSource font;
        font.tagData = data.data();
        font.tagLength = data.size();
        font.bold = bold;
        font.italic = italic;
        font.familyClass = familyClass;
        return findCSMFontRecord(font, &custom, builtin);
    }

    void appendRows(CSMFontRecord* record, float size, int32_t colorType, float inside, float outside)
    {
        record->appendRow({size, colorType, inside, outside, 1.0f, 0, 0});
    }

    CSMTable builtin;
    CSMTable custom;
    std::vector<uint8_t> data;
};

TEST_F(CSMTableTest, BuiltInRecordsAndRows)
{
    ASSERT_EQ(builtin.size(), 49u);
    EXPECT_EQ(builtin.at(0).name(), "default");
    EXPECT_EQ(builtin.at(48).name(), "Windgdings");
    // Set A keeps each of its rows twice.
    EXPECT_EQ(builtin.find("default", 0)->rows().size(), 8u);
    const CSMFontRecord* arial = builtin.find("Arial", 0);
    ASSERT_TRUE(arial);
    EXPECT_EQ(arial->rows().size(), 9u);
    EXPECT_FLOAT_EQ(arial->rows()[1].fontSize, 8 * kPx);
    EXPECT_EQ(arial->rows()[1].one, 1.0f);
    EXPECT_EQ(builtin.find("Arial", 2)->rows().size(), 7u);
    // Filling a table twice adds nothing.
    fillBuiltinCSMTable(builtin);
    EXPECT_EQ(builtin.size(), 49u);
}

TEST_F(CSMTableTest, BracketPicksTheRowsAroundASize)
{
    const CSMFontRecord* arial = builtin.find("Arial", 0);
    struct Case {
        float size;
        float lower; // 0: none
        float upper;
    };
    // Dark rows of set C: 8, 10.667, 12, 17.333, 26.667 px.
    const Case cases[] = {
        {15, 9 * kPx, 13 * kPx}, {12, 9 * kPx, 13 * kPx}, {4, 0, 6 * kPx}, {40, 20 * kPx, 0}, {8, 6 * kPx, 8 * kPx},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const CSMEntry* lower = nullptr;
        const CSMEntry* upper = nullptr;
        arial->bracket(CSMEntry::kDark, c.size, lower, upper);
        if (c.lower == 0)
            EXPECT_FALSE(lower);
        else
            ASSERT_TRUE(lower && lower->fontSize == c.lower);
        if (c.upper == 0)
            EXPECT_FALSE(upper);
        else
            ASSERT_TRUE(upper && upper->fontSize == c.upper);
    }
    // Two light rows of one size in set M: the later one is the lower row.
    const CSMEntry* lower = nullptr;
    const CSMEntry* upper = nullptr;
    builtin.find("Georgia", 2)->bracket(CSMEntry::kLight, 6 * kPx, lower, upper);
    ASSERT_TRUE(lower);
    EXPECT_FLOAT_EQ(lower->insideCutoff, 0.105f);
}

TEST_F(CSMTableTest, InterpolationAndModulation)
{
    const CSMFontRecord* arial = builtin.find("Arial", 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float size;
        float thickness;
        float sharpness;
        float inside;
        float outside;
    };
    const Case cases[] = {
        // Between the 17.333 and 26.667 px rows.
        {20, 0, 0, 0.56f + 0.05f * (20 - 13 * kPx) / (7 * kPx), -0.42f - 0.05f * (20 - 13 * kPx) / (7 * kPx)},
        {4, 0, 0, 0.436f, -0.44f},   // below the smallest row
        {40, 0, 0, 0.61f, -0.47f},   // above the largest
        {15, 0, 0, 0.56f, -0.42f},
        // Thickness 200 at 20 px moves both cutoffs by -0.4; more clamps.
        {20, 200, 0, 0.574286f - 0.4f, -0.434286f - 0.4f},
        {20, 5000, 0, 0.574286f - 0.4f, -0.434286f - 0.4f},
        // Sharpness 400 narrows the ramp by 0.4 on each side.
        {20, 0, 400, 0.574286f - 0.4f, -0.434286f + 0.4f},
        {20, 0, -1e30f, 0.574286f + 0.4f, -0.434286f - 0.4f},
        // A NaN from script modulates nothing.
        {20, nan, nan, 0.574286f, -0.434286f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.thickness << " " << c.sharpness);
        const CSMRows rows = lookupCSMRows(*arial, builtin, false, CSMEntry::kDark, c.size);
        const CSMEntry entry = CSMEntry::interpolate(c.thickness, c.sharpness, rows.lower, rows.upper, c.size);
        EXPECT_NEAR(entry.effectiveInside, c.inside, 1e-5);
        EXPECT_NEAR(entry.effectiveOutside, c.outside, 1e-5);
        EXPECT_EQ(entry.colorType, CSMEntry::kDark);
    }
}

TEST_F(CSMTableTest, ColourClass)
{
    const std::pair<uint32_t, int32_t> cases[] = {
        {0xFF000000, 0}, {0xFFFFFFFF, 1}, {0xFF00FF00, 0}, {0xFFFF0000, 0}, {0x00FFFFFF, 1}, {0xFFC8C8C8, 0}, {0xFFC9C9C9, 1}, // 20000 is still dark
    };
    for (const auto& [argb, expected] : cases)
        EXPECT_EQ(textColorClass(argb), expected) << std::hex << argb;
}

TEST_F(CSMTableTest, SearchOrderAcrossTables)
{
    CSMFontRecord* customBold = custom.findOrCreate("Arial", 1);
    CSMFontRecord* customRegular = custom.findOrCreate("Tahoma", 0);
    CSMFontRecord* customBoldItalic = custom.findOrCreate("Mine", 3);
    struct Case {
        std::string name;
        bool bold;
        bool italic;
        int32_t familyClass;
        const CSMFontRecord* expected;
    };
    const Case cases[] = {
        {"Arial", true, false, 0, customBold},                     // the movie's bold record
        {"Arial", false, false, 0, builtin.find("Arial", 0)},      // not for a regular font
        {"Arial", false, true, 0, builtin.find("Arial", 2)},       // built-in italic before any regular
        {"Mine", true, false, 0, customBoldItalic},                // bold italic answers bold
        {"Mine", false, true, 0, customBoldItalic},                // and italic
        {"Tahoma", true, true, 0, customRegular},                  // regular of the movie's table
        {"Georgia", true, false, 0, builtin.find("Georgia", 0)},   // regular of the built-in table
        {"Nowhere", false, false, 2, builtin.find("Arial Black", 0)},
        {"Nowhere", false, false, 1, builtin.find("Arial", 0)},
        {"Nowhere", false, false, 0, builtin.find("Courier New", 0)},
        {"Nowhere", false, false, 7, builtin.find("default", 0)},
        {"arial", false, false, 9, builtin.find("default", 0)},    // names are case-sensitive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.bold) + std::to_string(c.italic));
        const CSMFontRecordSearch found = search(c.name, c.bold, c.italic, c.familyClass);
        EXPECT_FALSE(found.unreadableName);
        EXPECT_EQ(found.record, c.expected);
    }
}

TEST_F(CSMTableTest, EngineFontsAndUnreadableNames)
{
    CSMFontSource engine;
    engine.engineFont = true;
    custom.findOrCreate("Arial", 0);
    EXPECT_EQ(findCSMFontRecord(engine, &custom, builtin).record, builtin.find("Arial", 0));

    for (size_t length : {0u, 2u, 3u, 7u}) {
        std::vector<uint8_t> cut = nameData("Verdana");
        CSMFontSource font;
        font.tagData = cut.data();
        font.tagLength = length;
        const CSMFontRecordSearch found = findCSMFontRecord(font, &custom, builtin);
        EXPECT_TRUE(found.unreadableName) << length;
        EXPECT_FALSE(found.record);
    }
}

TEST_F(CSMTableTest, RowsFallBackAndOverride)
{
    // An empty movie record: the built-in rows of the same name and style.
    CSMFontRecord* empty = custom.findOrCreate("Arial", 0);
    CSMRows rows = lookupCSMRows(*empty, builtin, false, CSMEntry::kDark, 15);
    ASSERT_TRUE(rows.lower);
    EXPECT_FLOAT_EQ(rows.lower->fontSize, 9 * kPx);

    // Light rows only: dark text takes them.
    CSMFontRecord* lightOnly = custom.findOrCreate("Private", 0);
    appendRows(lightOnly, 10, CSMEntry::kLight, 0.3f, -0.3f);
    rows = lookupCSMRows(*lightOnly, builtin, false, CSMEntry::kDark, 15);
    ASSERT_TRUE(rows.lower);
    EXPECT_EQ(rows.lower->insideCutoff, 0.3f);

    // The movie's override ignores its own rows; nothing built in: the fallback.
    rows = lookupCSMRows(*lightOnly, builtin, true, CSMEntry::kDark, 15);
    EXPECT_EQ(rows.lower, &CSMEntry::kFallback);
    EXPECT_FALSE(rows.upper);
    const CSMEntry entry = CSMEntry::interpolate(0, 0, rows.lower, rows.upper, 15);
    EXPECT_EQ(entry.fontSize, 16.0f);
    EXPECT_EQ(entry.insideCutoff, 0.5f);
    EXPECT_EQ(entry.outsideCutoff, -0.56f);

    appendRows(empty, 15, CSMEntry::kDark, 0.9f, -0.9f);
    EXPECT_EQ(lookupCSMRows(*empty, builtin, false, CSMEntry::kDark, 15).lower->insideCutoff, 0.9f);
    EXPECT_FLOAT_EQ(lookupCSMRows(*empty, builtin, true, CSMEntry::kDark, 15).lower->insideCutoff, 0.56f);
}

TEST_F(CSMTableTest, ReplacingOneStyleKeepsTheOthers)
{
    CSMFontRecord* boldItalic = custom.findOrCreate("Mine", 3);
    appendRows(boldItalic, 12, CSMEntry::kDark, 0.4f, -0.4f);
    // A bold table is a record of its own, not the bold-italic one emptied.
    CSMFontRecord* bold = custom.findOrCreate("Mine", 1);
    EXPECT_NE(bold, boldItalic);
    EXPECT_EQ(boldItalic->rows().size(), 1u);
    // Setting the same style again empties its rows.
    appendRows(bold, 12, CSMEntry::kDark, 0.4f, -0.4f);
    EXPECT_EQ(custom.findOrCreate("Mine", 1), bold);
    EXPECT_TRUE(bold->rows().empty());
    EXPECT_EQ(custom.size(), 2u);
}

} // namespace
} // namespace coreplayer::test
