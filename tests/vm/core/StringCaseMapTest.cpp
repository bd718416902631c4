/*
 * Checks case mapping at two levels: single units through UnicodeCase against a fixed table, then
 * whole strings through toUpperCase and toLowerCase. The string tests add what a unit table cannot
 * tell: the width of the result, and whether a string that needs no change comes back as the same
 * object.
 */
#include <gtest/gtest.h>

#include "StringFixture.h"
#include "vm/core/UnicodeCase.h"

namespace razuvez {
namespace {

using StringCaseMapTest = StringFixture;

TEST_F(StringCaseMapTest, SingleUnitMappings)
{
    struct Case {
        char16_t unit;
        char16_t upper;
        char16_t lower;
    };
    // A mapping is one unit to one unit, so 0x00DF, whose full upper case is two letters, maps to
    // itself. The width can change: 0x00FF goes up to 0x0178, and 0x0130 comes down to 0x0069.
    const Case cases[] = {
        {u'a', u'A', u'a'},           {u'Z', u'Z', u'z'},           {0x00DF, 0x00DF, 0x00DF},
        {0x00B5, 0x00B5, 0x00B5},     {0x00E9, 0x00C9, 0x00E9},     {0x00F7, 0x00F7, 0x00F7},
        {0x00D7, 0x00D7, 0x00D7},     {0x00FF, 0x0178, 0x00FF},     {0x0178, 0x0178, 0x00FF},
        {0x0131, 0x0049, 0x0131},     {0x0130, 0x0130, 0x0069},     {0x03C2, 0x03A2, 0x03C2},
        {0x03F2, 0x03A3, 0x03F2},     {0x0451, 0x0401, 0x0451},     {0x0401, 0x0401, 0x0451},
        {0x0436, 0x0416, 0x0436},     {0xFF41, 0xFF21, 0xFF41},     {0x0561, 0x0531, 0x0561},
        {0x10A0, 0x10A0, 0x10D0},     {0x24D0, 0x24B6, 0x24D0},     {0x2170, 0x2160, 0x2170},
        {0x1F00, 0x1F08, 0x1F00},     {0x1F08, 0x1F08, 0x1F00},     {0x1F80, 0x1F88, 0x1F80},
        {0x1FB3, 0x1FBC, 0x1FB3},     {0x0101, 0x0100, 0x0101},     {0x0100, 0x0100, 0x0101},
        {0x0148, 0x0147, 0x0148},     {0x1E01, 0x1E00, 0x1E01},     {0x04D1, 0x04D0, 0x04D1},
        {0x0180, 0x0180, 0x0180},     {0x2C00, 0x2C00, 0x2C00},     {0x4E00, 0x4E00, 0x4E00},
    };
    for (const Case& c : cases) {
        // The cast to int makes the trace print the unit as a hex number, such as df.
        SCOPED_TRACE(testing::Message() << std::hex << int(c.unit));
        EXPECT_EQ(UnicodeCase::toUpper(c.unit), c.upper);
        EXPECT_EQ(UnicodeCase::toLower(c.unit), c.lower);
    }
}

TEST_F(StringCaseMapTest, StringsMapEveryUnit)
{
    String* upper = narrow("abc\xE9z")->toUpperCase();
    EXPECT_TRUE(upper->is8Bit());
    EXPECT_EQ(unitsOf(upper), u"ABC\u00c9Z");
    // One unit beyond 0xFF widens the whole result, so the Y is stored in 16 bits too.
    String* y = narrow("y\xFF")->toUpperCase();
    EXPECT_FALSE(y->is8Bit()) << "U+00FF upper-cases beyond 8 bits";
    EXPECT_EQ(unitsOf(y), u"Y\u0178");
    EXPECT_EQ(unitsOf(wide(u"\u0416\u0178X")->toLowerCase()), u"\u0436\u00ffx");
    // The substring covers units 1 to 3, "AbC"; the x on either side must not reach the result.
    EXPECT_EQ(unitsOf(narrow("xAbCx")->substring(1, 4)->toLowerCase()), u"abc");
}

TEST_F(StringCaseMapTest, UnchangedStringsAreReturnedThemselves)
{
    // EXPECT_EQ compares the two pointers here, so an equal copy would fail.
    String* done = narrow("ABC 123 \xDF");
    EXPECT_EQ(done->toUpperCase(), done);
    String* lower = narrow("abc \xFF");
    EXPECT_EQ(lower->toLowerCase(), lower) << "U+00FF has no lower case";
    EXPECT_EQ(core->emptyString()->toUpperCase(), core->emptyString());
}

} // namespace
} // namespace razuvez
