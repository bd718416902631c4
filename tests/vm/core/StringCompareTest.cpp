/*
 * Checks ordering, equality and matching at a position for strings of both widths. Ordering goes
 * through compareRange, whose result is positive when the other string's range comes after the
 * receiver. Equality is tried between strings, with null pointers and against raw text, and the
 * matching tests cover positions at and beyond both ends.
 */
#include <gtest/gtest.h>

#include "StringFixture.h"

namespace razuvez {
namespace {

using StringCompareTest = StringFixture;

TEST_F(StringCompareTest, CompareRangeTellsHowTheOthersRangeOrders)
{
    struct Case {
        const char* receiver;
        const char* other;
        int32_t start;
        int32_t count;
        int32_t result;
    };
    // A count of 0 reads to the end of the other string, and bounds outside it are clamped. For
    // "abc" against "xabcx" from -3 for 3, the start becomes 0, the range is "xab", and the result
    // is 'x' - 'a' = 23. When one text is a prefix of the other the lengths decide: "ab" against
    // "abc" gives 3 - 2 = 1.
    const Case cases[] = {
        {"bc", "abc", 1, 0, 0},
        {"abc", "abc", 0, 0, 0},
        {"abc", "abd", 0, 0, 1},
        {"abd", "abc", 0, 0, -1},
        {"ab", "abc", 0, 0, 1},
        {"abc", "ab", 0, 0, -1},
        {"ab", "abc", 0, 2, 0},
        {"ab", "abc", 0, 99, 1},
        {"abc", "xabcx", -3, 3, 23},
        {"a", "abc", 3, 0, -1},
        {"", "abc", 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.receiver) + " / " + c.other);
        EXPECT_EQ(narrow(c.receiver)->compareRange(narrow(c.other), c.start, c.count), c.result);
    }
    String* empty = String::createDynamic(gc, nullptr, 0, String::k8, false);
    EXPECT_EQ(empty->compareRange(String::createDynamic(gc, nullptr, 0, String::k8, false)), 0)
        << "two empty strings are equal";
    String* same = narrow("same");
    EXPECT_EQ(same->compareRange(same), 0);
    // The first differing units are subtracted, other minus receiver: 257 - 233 = 24.
    EXPECT_EQ(narrow("\xE9")->compareRange(wide(u"\u0101")), 0x101 - 0xE9) << "any mix of widths";
}

TEST_F(StringCompareTest, EqualityIgnoresWidthAndKind)
{
    String* eight = narrow("caf\xE9");
    String* sixteen = wide(u"caf\u00e9");
    EXPECT_TRUE(eight->equals(sixteen));
    EXPECT_TRUE(sixteen->equals(eight));
    EXPECT_TRUE(narrow("xcaf\xE9")->substring(1, 5)->equals(sixteen));
    EXPECT_FALSE(eight->equals(narrow("cafe")));
    EXPECT_FALSE(eight->equals(narrow("caf")));
    EXPECT_TRUE(String::equalsNullable(nullptr, nullptr));
    EXPECT_FALSE(String::equalsNullable(eight, nullptr));
    EXPECT_FALSE(String::equalsNullable(nullptr, eight));
    EXPECT_TRUE(String::equalsNullable(eight, sixteen));
    // Both names have three units, so the length alone cannot tell them apart.
    EXPECT_FALSE(core->internLatin1("one")->equals(core->internLatin1("two")));
}

TEST_F(StringCompareTest, EqualityWithRawText)
{
    String* s = wide(u"abc");
    EXPECT_TRUE(s->equalsLatin1("abc"));
    // The given length stops the comparison before the d.
    EXPECT_TRUE(s->equalsLatin1("abcd", 3));
    EXPECT_FALSE(s->equalsLatin1("ab"));
    EXPECT_TRUE(narrow("abc")->equalsUtf16(u"abc", 3));
    EXPECT_FALSE(narrow("abc")->equalsUtf16(u"abd", 3));
}

TEST_F(StringCompareTest, MatchesLatin1At)
{
    String* s = narrow("Hello World");
    // The arguments are the text, its length and the position; a length of -1 takes the text up to
    // its terminator. "World" starts at 6 and fills the last five of the 11 units.
    EXPECT_TRUE(s->matchesLatin1At("World", -1, 6));
    EXPECT_TRUE(s->matchesLatin1At("Hell", -1, -4)) << "a negative position is 0";
    EXPECT_FALSE(s->matchesLatin1At("World!", -1, 6)) << "too few units left";
    // Position 11 equals the length, and there even an empty text does not match.
    EXPECT_FALSE(s->matchesLatin1At("", 0, 11)) << "position at the end";
    EXPECT_FALSE(s->matchesLatin1At(nullptr, 0, 0));
    EXPECT_FALSE(s->matchesLatin1At("world", -1, 6));
    EXPECT_TRUE(s->matchesLatin1IgnoreCaseAt("wORLD", -1, 6));
    // A Latin-1 byte above 0x7F is compared as the unit of the same value, in a 16-bit string too.
    EXPECT_TRUE(wide(u"\u00ff")->matchesLatin1IgnoreCaseAt("\xFF", 1, 0));
    EXPECT_FALSE(s->matchesLatin1IgnoreCaseAt("hellx", -1, 0));
}

} // namespace
} // namespace razuvez
