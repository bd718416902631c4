/*
 * Pins down the C string helpers: copying, searching, prefix tests, comparison and number parsing.
 * Searches and prefix tests answer with a pointer into the text they were given, so results are
 * checked as offsets from its start, and null input gets a defined answer.
 */
#include <gtest/gtest.h>

#include "player/core/util/CStrings.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

TEST(CStrings, CopiesAndJoins)
{
    char* copy = duplicateCString("abc");
    EXPECT_STREQ(copy, "abc");
    // The count limits the copy to "ab", and a terminator is added after it.
    char* bytes = duplicateBytes("abcdef", 2);
    EXPECT_STREQ(bytes, "ab");
    char* joined = concatCStrings("ab", "cd");
    EXPECT_STREQ(joined, "abcd");
    EXPECT_EQ(duplicateCString(nullptr), nullptr);
    EXPECT_EQ(duplicateBytes(nullptr, 3), nullptr);
    // One null part makes the whole result null; the other part is not copied alone.
    EXPECT_EQ(concatCStrings("a", nullptr), nullptr);
    // The copies come from the system allocator, so they go back through systemFree and not
    // through delete or free.
    for (char* owned : {copy, bytes, joined})
        TVgc::systemFree(owned);
}

TEST(CStrings, Searches)
{
    const char* text = "a/b/c";
    EXPECT_EQ(findChar(text, '/'), text + 1);
    EXPECT_EQ(findLastChar(text, '/'), text + 3);
    EXPECT_EQ(findLastChar("", '/'), nullptr);
    EXPECT_EQ(indexOfChar(text, 'c'), 4);
    EXPECT_EQ(indexOfChar(text, 'z'), -1);
    // An empty or null needle matches at the start of the text.
    EXPECT_EQ(findSubstring(text, ""), text);
    EXPECT_EQ(findSubstring(text, nullptr), text);
    EXPECT_EQ(findSubstring(text, "b/"), text + 2);
    const char* upper = "xHTTP://";
    EXPECT_EQ(findSubstringNoCase(upper, "http"), upper + 1);
    EXPECT_EQ(findSubstringNoCase("abc", "d"), nullptr);
}

TEST(CStrings, PrefixesAndSpaces)
{
    const char* url = "HTTP://x";
    EXPECT_EQ(startsWith(url, "HTTP:"), url + 5);
    EXPECT_EQ(startsWith(url, "http:"), nullptr);
    EXPECT_EQ(startsWithNoCase(url, "http:"), url + 5);
    EXPECT_EQ(startsWithNoCase(nullptr, "a"), nullptr);
    EXPECT_EQ(startsWithNoCase("a", nullptr), nullptr);
    EXPECT_EQ(startsWith("ab", "abc"), nullptr);
    const char* spaced = " \t\nhttp:";
    EXPECT_EQ(skipSpaces(spaced), spaced + 3);
    EXPECT_EQ(skipSpaces(nullptr), nullptr);
    // Three spacing characters plus the four letters of the prefix give offset 7.
    EXPECT_EQ(skipSpacesThenStartsWithNoCase(spaced, "HTTP"), spaced + 7);
    const char* slashes = "///a";
    // Of three slashes two are skipped and the last stays, yet a lone slash is skipped as well.
    EXPECT_EQ(skipLeadingSlashes(slashes), slashes + 2);
    const char* one = "/a";
    EXPECT_EQ(skipLeadingSlashes(one), one + 1);
    const char* none = "a";
    EXPECT_EQ(skipLeadingSlashes(none), none);
}

TEST(CStrings, ComparisonsFoldAsciiOnly)
{
    EXPECT_TRUE(equalsNoCase("Key", "kEY"));
    // These two bytes differ by 0x20 just as ASCII letter cases do, but lie above 0x7F and so are
    // not folded.
    EXPECT_FALSE(equalsNoCase("\xC9", "\xE9"));
    EXPECT_FALSE(equalsNoCase(nullptr, nullptr));
    EXPECT_TRUE(equalsMaybeNoCase("Key", "KEY", false));
    EXPECT_FALSE(equalsMaybeNoCase("Key", "KEY", true));
    // The result is the difference of the first unequal folded characters, here -1.
    EXPECT_EQ(compareNoCase("abc", "ABD"), 'c' - 'd');
    EXPECT_EQ(compareNoCase("A", "a"), 0);
    EXPECT_EQ(compareNoCaseN("abcX", "ABCy", 3), 0);
    EXPECT_EQ(compareNoCaseN("x", "y", 0), 0);
}

TEST(CStrings, NumbersAndHexDigits)
{
    EXPECT_EQ(parseDecimalInt("-123abc"), -123);
    // The value is 2^32 + 1, which wraps round to 1 instead of being clamped.
    EXPECT_EQ(parseDecimalInt("4294967297"), 1);
    EXPECT_EQ(parseDecimalInt(nullptr), 0);
    EXPECT_EQ(parseDecimalInt16(u"-42x"), -42);
    const char16_t* wide = u"Http://";
    EXPECT_EQ(startsWith16(wide, "Http"), wide + 4);
    EXPECT_EQ(startsWith16(wide, "http"), nullptr);
    EXPECT_EQ(startsWithNoCase16(wide, "HTTP"), wide + 4);
    // Only the low four bits count: 0x1A gives the digit for 10.
    EXPECT_EQ(hexDigitChar(0x1A), 'A');
    EXPECT_EQ(hexDigitValue('f'), 15);
    EXPECT_EQ(hexDigitValue('g'), -1);
    uint8_t byte = 0;
    // The answer is the number of valid digits from the left, so the byte is complete only at 2:
    // 14 x 16 + 9 = 0xE9.
    EXPECT_EQ(parseHexPair('x', '1', &byte), 0);
    EXPECT_EQ(parseHexPair('1', 'x', &byte), 1);
    EXPECT_EQ(parseHexPair('e', '9', &byte), 2);
    EXPECT_EQ(byte, 0xE9);
}

} // namespace
} // namespace coreplayer
