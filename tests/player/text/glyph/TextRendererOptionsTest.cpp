// A movie's text renderer options: the override's names both ways, the style
// names of both script engines, the maximum level's accepted values, and the
// movie's table replaced per name and style.

#include <gtest/gtest.h>

#include <string>

#include "player/text/glyph/CSMLookup.h"
#include "player/text/glyph/TextRendererOptions.h"

namespace coreplayer::test {
namespace {

// Checks the names a movie's text renderer options accept and give back, the maximum level and the
// custom tables. The name conversions are static and need no object, while level and tables live
// in a TextRendererOptions that each later test makes for itself. Unknown names fall back to value
// 0 instead of failing.
TEST(TextRendererOptionsTest, Names)
{
    using O = TextRendererOptions;
    // Names are matched by exact case, so "ON" reads as off. In the other direction, 5 is neither
    // 1 nor 999 and gives "off".
    const std::pair<const char*, int32_t> overrides[] = {{"on", 1}, {"default", 999}, {"off", 0}, {"ON", 0}, {"", 0}};
    for (const auto& [name, value] : overrides)
        EXPECT_EQ(O::overrideFromName(name), value) << name;
    EXPECT_STREQ(O::overrideName(999), "default");
    EXPECT_STREQ(O::overrideName(1), "on");
    EXPECT_STREQ(O::overrideName(0), "off");
    EXPECT_STREQ(O::overrideName(5), "off");

    // The two engines spell the combined style differently, and each takes the other's spelling as
    // an unknown name, which gives 0.
    const std::pair<const char*, int32_t> styles[] = {
        {"regular", 0}, {"bold", 1}, {"italic", 2}, {"boldItalic", 3}, {"bolditalic", 0}};
    for (const auto& [name, style] : styles)
        EXPECT_EQ(O::styleFromName(name), style) << name;
    const std::pair<const char*, int32_t> legacy[] = {
        {"normal", 0}, {"bold", 1}, {"italic", 2}, {"bolditalic", 3}, {"boldItalic", 0}};
    for (const auto& [name, style] : legacy)
        EXPECT_EQ(O::legacyStyleFromName(name), style) << name;
    EXPECT_STREQ(O::displayModeName(), "crt");
}

TEST(TextRendererOptionsTest, MaxLevelTakesThreeFourAndSeven)
{
    TextRendererOptions options;
    EXPECT_EQ(options.maxLevel(), 4);
    struct Step {
        int32_t value;
        bool changed;
        int32_t after;
    };
    // The steps share one object, so each starts from the level the last one left. False means
    // nothing changed, either because 5 was refused or because 7 was already set.
    const Step steps[] = {{5, false, 4}, {7, true, 7}, {7, false, 7}, {3, true, 3}, {0, false, 3}, {4, true, 4}};
    for (const Step& step : steps) {
        EXPECT_EQ(options.setMaxLevel(step.value), step.changed) << step.value;
        EXPECT_EQ(options.maxLevel(), step.after);
    }
}

TEST(TextRendererOptionsTest, TablesReplacePerNameAndStyle)
{
    TextRendererOptions options;
    // Row values come as size, inside cutoff, outside cutoff.
    options.setTable("Mine", 1, true, {{10, 0.2f, -0.3f}, {20, 0.4f, -0.5f}});
    options.setTable("Mine", 0, false, {{12, 0.1f, -0.1f}});
    const CSMFontRecord* bold = options.table().find("Mine", 1);
    ASSERT_TRUE(bold);
    ASSERT_EQ(bold->rows().size(), 2u);
    EXPECT_EQ(bold->rows()[1].colorType, CSMEntry::kLight);
    EXPECT_EQ(bold->rows()[1].insideCutoff, 0.4f);
    EXPECT_EQ(bold->rows()[1].fontSize, 20.0f) << "sizes as given, no conversion";
    // Given again, the rows are replaced; an empty array leaves none.
    options.setTable("Mine", 1, false, {});
    // The emptied record still counts in the table's size.
    EXPECT_TRUE(options.table().find("Mine", 1)->rows().empty());
    EXPECT_EQ(options.table().find("Mine", 0)->rows().size(), 1u);
    EXPECT_EQ(options.table().size(), 2u);
}

} // namespace
} // namespace coreplayer::test
