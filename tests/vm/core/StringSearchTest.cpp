/*
 * Searches strings forwards, backwards and within a bounded range, and checks the index found or
 * -1. Starts outside the string and empty or null needles have defined results. Haystack and
 * needle may differ in width.
 */
#include <gtest/gtest.h>

#include "StringFixture.h"

namespace razuvez {
namespace {

using StringSearchTest = StringFixture;

// A search of needle from start and the index it must give.
struct IndexSearchCase {
    const char* needle;
    int32_t start;
    int32_t found;
};

TEST_F(StringSearchTest, IndexOf)
{
    String* s = narrow("abcabc");
    const IndexSearchCase cases[] = {
        {"c", 0, 2}, {"c", 3, 5}, {"c", -7, 2}, {"bc", 5, -1}, {"", 99, 6}, {"", -1, 0},
        {"abcabcx", 0, -1}, {"abcabc", 0, 0}, {"x", 0, -1},
    };
    for (const IndexSearchCase& c : cases)
        EXPECT_EQ(s->indexOf(narrow(c.needle), c.start), c.found) << c.needle << " from " << c.start;
    EXPECT_EQ(s->indexOf(nullptr), -1);
    EXPECT_EQ(wide(u"\u0100abc")->indexOf(narrow("bc")), 2);
    EXPECT_EQ(narrow("x\xE9y")->indexOf(wide(u"\u00e9y")), 1);
}

TEST_F(StringSearchTest, LastIndexOf)
{
    String* s = narrow("abcabc");
    // The start is the last index at which a match may begin: "abc" from 2 gives 0, from 3 gives
    // 3. A start of -1 finds nothing, not even the empty needle, whereas indexOf treats it as 0.
    const IndexSearchCase cases[] = {
        {"abc", 10, 3}, {"abc", 2, 0}, {"abc", 3, 3}, {"c", 4, 2}, {"", -1, -1},
        {"", 99, 6},    {"", 2, 2},    {"abcabcabc", 99, -1}, {"z", 6, -1},
    };
    for (const IndexSearchCase& c : cases)
        EXPECT_EQ(s->lastIndexOf(narrow(c.needle), c.start), c.found) << c.needle << " from " << c.start;
    EXPECT_EQ(s->lastIndexOf(nullptr, 3), -1);
}

TEST_F(StringSearchTest, IndexOfWithinARange)
{
    String* s = narrow("one two one");
    // The match at 8 ends at 11, so an end of 10 loses it although it begins inside the range.
    EXPECT_EQ(s->indexOfLatin1("one", -1, 1, 11), 8);
    EXPECT_EQ(s->indexOfLatin1("one", -1, 1, 10), -1) << "the end bounds the match";
    EXPECT_EQ(s->indexOfLatin1("", 0, 4, 6), 4);
    EXPECT_EQ(s->indexOfCharCode(u't', 0, 99), 4);
    EXPECT_EQ(s->indexOfCharCode(u't', 5, 11), -1);
    EXPECT_EQ(wide(u"\u0100\u0101")->indexOfCharCode(u'\u0101', 0, 2), 1);
}

} // namespace
} // namespace razuvez
