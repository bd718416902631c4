/*
 * Runs tables of edge cases through the UTF-8 and UTF-16 helpers, first for single sequences and
 * then for whole buffers. The single-sequence calls return the number of bytes, or 0 for input
 * they refuse. The buffer conversions return the number of units written, or just the number
 * needed when the output is null, and -1 when the output is too small or strict input is
 * malformed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "vm/core/UnicodeUtils.h"

namespace razuvez {
namespace {

// The pointer borrows the string's storage, so the string must outlive the call that reads it.
const uint8_t* bytes(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }

TEST(UnicodeUtilsTest, DecodeOneSequence)
{
    struct Case {
        std::string text;
        int32_t length;
        uint32_t codePoint;
    };
    // The accepted rows sit at the edges of each length: C2 80 is (2 << 6) | 0 = 0x80, the lowest
    // value that needs two bytes. C1 BF, E0 9F BF and F0 8F BF BF hold 0x7F, 0x7FF and 0xFFFF,
    // which fit a shorter form, and F4 90 80 80 would be 0x110000. Surrogates such as 0xDFFF are
    // decoded like other values.
    const Case cases[] = {
        {"A", 1, 0x41},
        {"\xC2\x80", 2, 0x80},
        {"\xDF\xBF", 2, 0x7FF},
        {"\xE0\xA0\x80", 3, 0x800},
        {"\xED\xBF\xBF", 3, 0xDFFF},
        {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        {"\xC1\xBF", 0, 0},
        {"\xE0\x9F\xBF", 0, 0},
        {"\xF0\x8F\xBF\xBF", 0, 0},
        {"\xF4\x90\x80\x80", 0, 0},
        {"\x80", 0, 0},
        {"\xC2", 0, 0},
        {"\xC2\x41", 0, 0},
        {"\xF8\x88\x80\x80\x80", 0, 0},
    };
    for (const Case& c : cases) {
        uint32_t codePoint = 0;
        EXPECT_EQ(UnicodeUtils::decodeUtf8Sequence(bytes(c.text), int64_t(c.text.size()), codePoint), c.length)
            << testing::PrintToString(c.text);
        if (c.length) {
            EXPECT_EQ(codePoint, c.codePoint);
        }
    }
}

TEST(UnicodeUtilsTest, CountsWithoutOutputAndRefusesSmallOutput)
{
    const std::u16string units = u"a\u00e9\u20ac\xd83d\xde00\xd800";
    // One term per character: a, U+00E9, U+20AC, the surrogate pair, and the lone 0xD800, which
    // becomes a three-byte replacement character.
    EXPECT_EQ(UnicodeUtils::utf16ToUtf8(units.data(), int32_t(units.size()), nullptr, 0), 1 + 2 + 3 + 4 + 3);
    // The first three characters take 6 of the 8 bytes and the pair needs 4 more. The result is
    // -1, not the count written so far.
    uint8_t small[8];
    EXPECT_EQ(UnicodeUtils::utf16ToUtf8(units.data(), int32_t(units.size()), small, sizeof small), -1);

    const std::string text = "a\xF0\x9F\x98\x80\x80";
    // One unit for "a", two for the four-byte sequence and one for the stray 0x80, which only the
    // lenient mode lets through. The three-unit buffer below is therefore one short.
    EXPECT_EQ(UnicodeUtils::convertUtf8ToUtf16(bytes(text), int64_t(text.size()), nullptr, 0, false), 4);
    EXPECT_EQ(UnicodeUtils::convertUtf8ToUtf16(bytes(text), int64_t(text.size()), nullptr, 0, true), -1);
    char16_t out[3];
    EXPECT_EQ(UnicodeUtils::convertUtf8ToUtf16(bytes(text), int64_t(text.size()), out, 3, false), -1);
}

// The form with a flag has limits of its own. Without the flag even F0 9F 98 80 is refused; with
// it values up to 0x7FFFFFFF pass, among them 0x110000, which the form without a flag argument
// rejects.
TEST(UnicodeUtilsTest, LongFormsDecodeOnlyWhenAllowed)
{
    struct Case {
        std::string text;
        int32_t withoutFlag;
        int32_t withFlag;
        uint32_t codePoint;
    };
    // Overlong input is refused even with the flag: F8 87 BF BF BF holds 0x1FFFFF, which fits four
    // bytes, and FC 83 BF BF BF BF holds 0x3FFFFFF, which fits five.
    const Case cases[] = {
        {"\xE2\x82\xAC", 3, 3, 0x20AC},
        {"\xF0\x9F\x98\x80", 0, 4, 0x1F600},
        {"\xF4\x90\x80\x80", 0, 4, 0x110000},
        {"\xF8\x88\x80\x80\x80", 0, 5, 0x200000},
        {"\xFD\xBF\xBF\xBF\xBF\xBF", 0, 6, 0x7FFFFFFF},
        {"\xF8\x87\xBF\xBF\xBF", 0, 0, 0},
        {"\xFC\x83\xBF\xBF\xBF\xBF", 0, 0, 0},
        {"\xF0\x9F\x98", 0, 0, 0},
        {"\xC0\x80", 0, 0, 0},
    };
    for (const Case& c : cases) {
        uint32_t codePoint = 0;
        EXPECT_EQ(UnicodeUtils::decodeUtf8Sequence(bytes(c.text), int64_t(c.text.size()), codePoint, false),
                  c.withoutFlag)
            << testing::PrintToString(c.text);
        EXPECT_EQ(UnicodeUtils::decodeUtf8Sequence(bytes(c.text), int64_t(c.text.size()), codePoint, true), c.withFlag)
            << testing::PrintToString(c.text);
        if (c.withFlag) {
            // Both calls write to the same variable, so this checks the value from the second one,
            // made with the flag.
            EXPECT_EQ(codePoint, c.codePoint);
        }
    }
}

TEST(UnicodeUtilsTest, EncodesOneCodePointInUpToSixBytes)
{
    struct Case {
        uint32_t codePoint;
        std::string bytes;
    };
    // Six bytes carry 31 bits, so 0x7FFFFFFF is the last value that can be encoded and 0x80000000
    // gives length 0.
    const Case cases[] = {
        {0x41, "A"},
        {0x7FF, "\xDF\xBF"},
        {0x20AC, "\xE2\x82\xAC"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x200000, "\xF8\x88\x80\x80\x80"},
        {0x7FFFFFFF, "\xFD\xBF\xBF\xBF\xBF\xBF"},
        {0x80000000, ""},
        {0xFFFFFFFF, ""},
    };
    for (const Case& c : cases) {
        uint8_t out[6] = {};
        const int32_t length = UnicodeUtils::encodeUtf8Sequence(c.codePoint, out);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), size_t(length)), c.bytes) << std::hex << c.codePoint;
    }
}

TEST(UnicodeUtilsTest, LoneSurrogatesBecomeTheReplacementCharacter)
{
    struct Case {
        std::u16string units;
        std::string bytes;
    };
    // The literals are split before "b" because b is a hex digit and would otherwise be read as
    // part of the escape.
    const Case cases[] = {
        {u"\xd83d\xde00", "\xF0\x9F\x98\x80"},
        {u"a\xd83d", "a\xEF\xBF\xBD"},
        {u"\xde00", "\xEF\xBF\xBD"},
        {u"\xd83d" u"b", "\xEF\xBF\xBD" "b"},
    };
    for (const Case& c : cases) {
        uint8_t out[8] = {};
        const int64_t length = UnicodeUtils::utf16ToUtf8(c.units.data(), int32_t(c.units.size()), out, sizeof out);
        // Without the clamp a result of -1 would turn into a huge size and throw instead of
        // failing the comparison.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), size_t(std::max<int64_t>(length, 0))), c.bytes);
        // One byte less than needed must be refused. The shortest result here is 3 bytes, so the
        // capacity stays positive.
        EXPECT_EQ(UnicodeUtils::utf16ToUtf8(c.units.data(), int32_t(c.units.size()), out, length - 1), -1);
    }
}

TEST(UnicodeUtilsTest, OverlongBytesPassAsLatin1OnlyWhenLenient)
{
    struct Case {
        std::string text;
        bool strict;
        std::u16string units;
        int64_t result;
    };
    // In lenient mode each byte that starts no valid sequence becomes a unit of the same value, so
    // C0 80 gives 0x00C0 and 0x0080. In strict mode the same bytes fail the whole conversion.
    const Case cases[] = {
        {"\xC0\x80", false, u"\u00c0\u0080", 2},
        {"\xC0\x80", true, u"", -1},
        {"\xE2\x82\xAC", true, u"\u20ac", 1},
        {"\xF0\x9F\x98\x80", true, u"\xd83d\xde00", 2},
        // Encoded surrogates pass through as they are.
        {"\xED\xA0\x80", true, u"\xd800", 1},
        {"\x80" "a", false, u"\u0080" u"a", 2},
        {"\x80" "a", true, u"", -1},
        {"\xE2\x82", false, u"\u00e2\u0082", 2},
        {"\xF0\x9F\x98", true, u"", -1},
        {"\xF8\x88\x80\x80", true, u"", -1},
    };
    for (const Case& c : cases) {
        char16_t out[4] = {};
        const int64_t result =
            UnicodeUtils::convertUtf8ToUtf16(bytes(c.text), int64_t(c.text.size()), out, 4, c.strict);
        EXPECT_EQ(result, c.result) << testing::PrintToString(c.text);
        if (result > 0) {
            EXPECT_EQ(std::u16string(out, size_t(result)), c.units);
        }
    }
}

} // namespace
} // namespace razuvez
