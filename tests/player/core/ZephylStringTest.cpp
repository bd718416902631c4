#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <string>

#include "player/core/util/ZephylString.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

std::string textOf(const ZephylString& s)
{
    return s.text() ? std::string(s.text(), size_t(s.length())) : std::string("<null>");
}

std::string formatted(const char* fmt, ...)
{
    ZephylString s("stale");
    va_list args;
    va_start(args, fmt);
    s.clear();
    s.appendFormatList(fmt, args);
    va_end(args);
    return textOf(s);
}

TEST(ZephylString, TheTwoEmptyStatesDiffer)
{
    ZephylString shared(static_cast<const char*>(nullptr));
    EXPECT_EQ(shared.text(), ZephylString::sharedEmptyText());
    EXPECT_EQ(shared.capacity(), 1);
    ZephylString cleared("x");
    cleared.clear();
    EXPECT_EQ(cleared.text(), nullptr);
    EXPECT_EQ(cleared.capacity(), 0);
    EXPECT_FALSE(shared.equals(cleared));
    EXPECT_FALSE(cleared.equals(shared));
    EXPECT_TRUE(cleared.equals(ZephylString()));
    EXPECT_TRUE(shared.equalsCString(""));
    EXPECT_FALSE(cleared.equalsCString(""));
    EXPECT_TRUE(cleared.equalsCString(nullptr));
}

TEST(ZephylString, AppendsGrowByTheirRules)
{
    struct Case {
        int32_t length;
        bool bytes;
        int32_t expectedCapacity;
    };
    const Case cases[] = {
        {0, false, 257},     // from the shared "" of capacity 1
        {2000, false, 3001}, // capacity 2001: past 1024 the growth is half the capacity
        {0, true, 258},      // appendBytes counts the byte it adds
        {2000, true, 3002},
    };
    for (const Case& c : cases) {
        ZephylString s("");
        if (c.length) {
            std::string filler(size_t(c.length), 'a');
            s.assign(filler.c_str(), -1);
            ASSERT_EQ(s.capacity(), c.length + 1);
        }
        if (c.bytes)
            s.appendBytes("b", 1);
        else
            s.appendChar('b');
        EXPECT_EQ(s.capacity(), c.expectedCapacity) << c.length << (c.bytes ? " bytes" : " char");
        EXPECT_EQ(s.length(), c.length + 1);
        EXPECT_EQ(s.text()[c.length], 'b');
        EXPECT_EQ(s.text()[c.length + 1], 0);
    }
}

TEST(ZephylString, AssignReusesTheBufferWhileTheTextFits)
{
    ZephylString s("abcdef");
    const char* buffer = s.text();
    s.assign("xyz", -1);
    EXPECT_EQ(s.text(), buffer);
    EXPECT_EQ(textOf(s), "xyz");
    s.assign("abcdefgh", 4);
    EXPECT_EQ(textOf(s), "abcd");
    s.assign("ab\0cd", 5);
    EXPECT_EQ(textOf(s), "ab");
    s.assign("abc", 0);
    EXPECT_EQ(s.text(), ZephylString::sharedEmptyText());
}

TEST(ZephylString, AppendBytesStopsAtTheTextsEnd)
{
    ZephylString s("");
    s.appendBytes("abc", 10);
    s.appendBytes(nullptr, 4);
    s.appendCString(nullptr);
    EXPECT_EQ(textOf(s), "abc");
}

TEST(ZephylString, FormatDirectives)
{
    EXPECT_EQ(formatted("%x", -1), "ffffffffffffffff");
    EXPECT_EQ(formatted("%d", -1), "-1");
    EXPECT_EQ(formatted("%q%d", 5), "5") << "an unknown directive takes no argument";
    EXPECT_EQ(formatted("a%"), "a");
    EXPECT_EQ(formatted("%b%b", 7, 0), "tf");
    EXPECT_EQ(formatted("%2:%2:%2", 5, 123, -5), "05:123:-5");
    EXPECT_EQ(formatted("[%3]", "ABCDEF"), "[ABC]");
    EXPECT_EQ(formatted("<%s>", static_cast<const char*>(nullptr)), "<>");
    EXPECT_EQ(formatted("%c%%", 'z'), "z%");
    EXPECT_EQ(formatted("%p", reinterpret_cast<void*>(0xbeef)), "0xbeef");
    EXPECT_EQ(formatted("%f|%f|%f", 1.5, 1e15, 0.1 + 0.2), "1.5|1e+15|0.3");
}

TEST(ZephylString, FormatClearsFirstAndAppendFormatDoesNot)
{
    ZephylString s("old ");
    s.appendFormat("%d", 1);
    EXPECT_EQ(textOf(s), "old 1");
    s.format("%d", 2);
    EXPECT_EQ(textOf(s), "2");
}

TEST(ZephylString, IntegerAndPaddedForms)
{
    struct Case {
        int64_t value;
        int32_t radix;
        const char* expected;
    };
    const Case cases[] = {
        {255, 16, "ff"}, {255, 37, ""}, {255, 1, ""}, {0, 2, "0"}, {-255, 10, "-255"},
        {INT64_MIN, 10, "-9223372036854775808"}, {-1, 8, "1777777777777777777777"}, {35, 36, "z"},
    };
    for (const Case& c : cases) {
        ZephylString s("");
        s.appendInteger(c.value, c.radix);
        EXPECT_EQ(textOf(s), c.expected) << c.value << " radix " << c.radix;
    }
    ZephylString padded("");
    padded.appendPaddedDecimal(-5, 3);
    padded.appendChar(' ');
    padded.appendPaddedDecimal(1234, 2);
    padded.appendChar(' ');
    padded.appendHexByte(0xE9);
    EXPECT_EQ(textOf(padded), "0-5 1234 E9");
}

TEST(ZephylString, NumbersHaveFifteenSignificantDigits)
{
    struct Case {
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {NAN, "NaN"},           {INFINITY, "Infinity"},   {-INFINITY, "-Infinity"},  {0.0, "0"},
        {1e21, "1e+21"},        {1.5e-7, "1.5e-7"},       {0.0001, "0.0001"},        {1e15, "1e+15"},
        {2147483648.0, "2147483648"}, {0.1, "0.1"},       {123456789.125, "123456789.125"},
        {9.9999999999999999e20, "1e+21"}, {-9.9999999999999999e20, "-1e+21"}, {1.0 / 3, "0.333333333333333"},
        {0.000001, "1e-6"},     {0.00001, "0.00001"},     {-42.0, "-42"},
    };
    for (const Case& c : cases) {
        ZephylString s("");
        s.appendNumber(c.value);
        EXPECT_EQ(textOf(s), c.expected) << c.value;
    }
}

TEST(ZephylString, UrlEncodingKeepsLettersAndDigits)
{
    ZephylString s("");
    s.appendUrlEncoded("a b/\xC3\xA9", 6, true, false);
    EXPECT_EQ(textOf(s), "a+b%2F%C3%A9");
    ZephylString spaces("");
    spaces.appendUrlEncoded("a b_9", 6, false, true);
    EXPECT_EQ(textOf(spaces), "a%20b%5F9");
    spaces.appendUrlEncoded(nullptr, 6, false, false);
    EXPECT_EQ(textOf(spaces), "a%20b%5F9");
}

TEST(ZephylString, SubstringTruncateAndCharCodes)
{
    ZephylString s("abcdef");
    EXPECT_EQ(textOf(s.substring(2, -1)), "cdef");
    EXPECT_EQ(textOf(s.substring(1, 1)), "b");
    for (auto [first, last] : {std::pair{4, 2}, std::pair{-1, 2}, std::pair{6, 6}, std::pair{0, 6}})
        EXPECT_EQ(s.substring(first, last).text(), nullptr) << first << ".." << last;
    s.truncate(-1);
    s.truncate(10);
    EXPECT_EQ(textOf(s), "abcdef");
    s.truncate(3);
    EXPECT_EQ(textOf(s), "abc");

    ZephylString bytes("\xE9" "A");
    EXPECT_EQ(bytes.charCodeAt(0), -23);
    EXPECT_EQ(bytes.charCodeAt(1), 65);
    EXPECT_TRUE(std::isnan(bytes.charCodeAt(-1)));
    EXPECT_TRUE(std::isnan(bytes.charCodeAt(2)));
}

TEST(ZephylString, OrderingIsStrictWithNullFirst)
{
    ZephylString null;
    ZephylString a("a");
    ZephylString b("b");
    ZephylString empty("");
    EXPECT_TRUE(null.lessThan(empty));
    EXPECT_FALSE(empty.lessThan(null));
    EXPECT_FALSE(null.lessThan(null));
    EXPECT_TRUE(a.lessThan(b));
    EXPECT_FALSE(b.lessThan(a));
    EXPECT_FALSE(a.lessThan(a));
    EXPECT_TRUE(empty.lessThan(a));
}

TEST(ZephylString, CaseFoldingTouchesAsciiLettersOnly)
{
    ZephylString s("aZ\xC3\xA9@[`{");
    s.toUpperAscii();
    EXPECT_EQ(textOf(s), "AZ\xC3\xA9@[`{");
    s.toLowerAscii();
    EXPECT_EQ(textOf(s), "az\xC3\xA9@[`{");
}

TEST(ZephylString, EscapedCopyEscapesSequencesAndInStrictModeEverythingButSafeBytes)
{
    struct Case {
        const char* text;
        bool strict;
        const char* expected;
    };
    const Case cases[] = {
        {"a b\xC3\xA9", false, "a b%C3%A9"},
        {"a b-.~\xC3\xA9", true, "a%20b-.%7E%C3%A9"},
        {"\xE2\x82", false, "%E2%82"}, // a sequence cut by the terminator
    };
    for (const Case& c : cases) {
        ZephylString s(c.text);
        char* copy = s.escapedCopy(c.strict);
        EXPECT_STREQ(copy, c.expected) << c.text;
        TVgc::systemFree(copy);
    }
    EXPECT_EQ(ZephylString("").escapedCopy(false), nullptr);
}

TEST(ZephylString, CopiesOwnTheirText)
{
    ZephylString original("shared?");
    ZephylString copy(original);
    ZephylString assigned;
    assigned = original;
    EXPECT_NE(copy.text(), original.text());
    EXPECT_TRUE(copy.equals(original));
    EXPECT_TRUE(assigned.equals(original));
    const ZephylString& same = assigned;
    assigned = same;
    EXPECT_EQ(textOf(assigned), "shared?");
    assigned = ZephylString();
    EXPECT_EQ(assigned.text(), nullptr);
}

} // namespace
} // namespace coreplayer
