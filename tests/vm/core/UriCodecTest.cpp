/*
 * Checks the four URI conversions of UriCodec on strings of the test's core. encode and decode
 * work on UTF-8 bytes written as percent escapes and return null for input they refuse; their
 * first flag selects the component rules instead of those for a whole URI. escape and unescape
 * work on single UTF-16 units and have no refusals in these tables. The second flag of encode
 * selects the old way of combining surrogate pairs, and that of decode admits four-byte sequences.
 */
#include <gtest/gtest.h>

#include "GlobalFunctionsFixture.h"
#include "vm/core/UriCodec.h"

namespace razuvez {
namespace {

using UriCodecTest = GlobalFunctionsFixture;

constexpr char16_t kHigh = 0xD83D;
constexpr char16_t kLow = 0xDE00;
// The pair stands for 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, in UTF-8 F0 9F 98 80.
const std::u16string kPair = {kHigh, kLow};

TEST_F(UriCodecTest, EncodeKeepsTheAllowedSetsAndEscapesUtf8Bytes)
{
    struct Case {
        std::u16string input;
        const char* uri;
        const char* component;
    };
    // The two columns differ only for the separators #$&+,/:;=?@, which a whole URI keeps and a
    // component escapes. 0x7F is escaped as one byte and 0x80 already needs two. The last row is
    // the highest pair, 0x10FFFF.
    const Case cases[] = {
        {u"", "", ""},
        {u"a b", "a%20b", "a%20b"},
        {u"AZaz09-_.!~*'()", "AZaz09-_.!~*'()", "AZaz09-_.!~*'()"},
        {u"#$&+,/:;=?@", "#$&+,/:;=?@", "%23%24%26%2B%2C%2F%3A%3B%3D%3F%40"},
        {u"%\"<>\\^`{|}", "%25%22%3C%3E%5C%5E%60%7B%7C%7D", "%25%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {u"\u00E9", "%C3%A9", "%C3%A9"},
        {u"\u20AC", "%E2%82%AC", "%E2%82%AC"},
        {u"\u007F\u0080", "%7F%C2%80", "%7F%C2%80"},
        {u"x" + kPair + u"y", "x%F0%9F%98%80y", "x%F0%9F%98%80y"},
        {std::u16string{0xDBFF, 0xDFFF}, "%F4%8F%BF%BF", "%F4%8F%BF%BF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(UriCodec::encode(core, u16(c.input), false, false)), c.uri) << c.uri;
        EXPECT_EQ(text(UriCodec::encode(core, u16(c.input), true, false)), c.component) << c.component;
    }
}

TEST_F(UriCodecTest, EncodeRefusesUnpairedSurrogates)
{
    // Covers a low half alone, the halves in the wrong order, a high half at the end, and one
    // before a plain character. In the last row the first high half is followed by another, so the
    // complete pair after it does not help.
    const std::u16string cases[] = {
        {kLow},
        u"a" + std::u16string{kLow, kHigh},
        u"a" + std::u16string{kHigh},
        std::u16string{kHigh, u'b'},
        std::u16string{kHigh, kHigh, kLow},
    };
    for (const std::u16string& input : cases) {
        EXPECT_EQ(UriCodec::encode(core, u16(input), false, false), nullptr);
        // The old pair rule needs both halves as well, so it does not loosen the refusal.
        EXPECT_EQ(UriCodec::encode(core, u16(input), true, true), nullptr);
    }
}

// The oldest content combines a pair as high * 1024 + (low << 16) +
// 0x20A00000 and runs one step more per pair; only the first extra step, on
// the copy's 0 unit, is taken, however many pairs there are.
TEST_F(UriCodecTest, LegacyPairsWriteTheirOwnValueAndOneZeroEscapeAtMost)
{
    struct Case {
        std::u16string input;
        const char* expected;
    };
    // The sum wraps at 32 bits. For kPair it is 0x360F400 + 0xDE000000 + 0x20A00000 = 0x0200F400,
    // which takes the five-byte form FA 80 8F 90 80. For 0xD800 0xDC00 it wraps to exactly 0,
    // hence the first %00 of that row; the second is the extra step, which comes after the rest of
    // the text, as in the row with "z".
    const Case cases[] = {
        {u"a b", "a%20b"},
        {kPair, "%FA%80%8F%90%80%00"},
        {kPair + u"z", "%FA%80%8F%90%80z%00"},
        {u"AB" + kPair + kPair, "AB%FA%80%8F%90%80%FA%80%8F%90%80%00"},
        {kPair + kPair + kPair + u"q", "%FA%80%8F%90%80%FA%80%8F%90%80%FA%80%8F%90%80q%00"},
        {std::u16string{0xD800, 0xDC00}, "%00%00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(UriCodec::encode(core, u16(c.input), false, true)), c.expected) << c.expected;
}

// The surrogate neighbours and refusals as Node decodes them (node_split_and_decode.js).
TEST_F(UriCodecTest, DecodeTurnsEscapesBackIntoUnits)
{
    struct Case {
        const char16_t* input;
        std::u16string uri;
        std::u16string component;
    };
    // Whole-URI decoding leaves the escapes of separators as they were written, down to the case
    // of their digits, because decoding %2F would change the structure of the URI. %25 and %20 are
    // decoded in both modes. The last row holds the units on either side of the surrogate range.
    const Case cases[] = {
        {u"", u"", u""},
        {u"%41bc", u"Abc", u"Abc"},
        {u"%23%3f%2F", u"%23%3f%2F", u"#?/"},
        {u"%25%20", u"% ", u"% "},
        {u"%c3%A9", u"\u00E9", u"\u00E9"},
        {u"%E2%82%AC!", u"\u20AC!", u"\u20AC!"},
        {u"%F0%9F%98%80", kPair, kPair},
        {u"\u00E9x", u"\u00E9x", u"\u00E9x"},
        {u"%ED%9F%BF%EE%80%80", u"\uD7FF\uE000", u"\uD7FF\uE000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unitsOf(UriCodec::decode(core, u16(c.input), false, true)), c.uri);
        EXPECT_EQ(unitsOf(UriCodec::decode(core, u16(c.input), true, true)), c.component);
    }
}

TEST_F(UriCodecTest, DecodeRefusesMalformedEscapes)
{
    // Besides cut-off and non-hex escapes, this lists stray continuation bytes, a second byte
    // without its percent sign, overlong forms such as C0 80, and values above 0x10FFFF. The last
    // row encodes surrogates, which the strict conversion in UnicodeUtils lets through but decode
    // must refuse.
    const char16_t* cases[] = {
        u"%",        u"%4",          u"a%4",         u"%G1",        u"%E9",          u"%C3",
        u"%C3%29",   u"%C3A9",       u"%80",         u"%BF",        u"%F8%80%80%80", u"%FF",
        u"%C0%80",   u"%E0%80%80",   u"%F4%90%80%80", u"%E2%82",    u"%E2%82%2",     u"%F0%80%80%80",
        u"%ED%A0%80", u"%ED%AF%BF",  u"%ED%B0%80",   u"%ED%BF%BF",
    };
    for (const char16_t* input : cases) {
        EXPECT_EQ(UriCodec::decode(core, u16(input), false, true), nullptr) << text(u16(input));
        EXPECT_EQ(UriCodec::decode(core, u16(input), true, true), nullptr) << text(u16(input));
    }
}

TEST_F(UriCodecTest, FourByteSequencesDecodeOnlyWhenAllowed)
{
    EXPECT_EQ(UriCodec::decode(core, u16(u"%F0%9F%98%80"), true, false), nullptr);
    // The flag concerns four-byte sequences only; three bytes still decode without it.
    EXPECT_EQ(unitsOf(UriCodec::decode(core, u16(u"%E2%82%AC"), true, false)), u"\u20AC");
}

TEST_F(UriCodecTest, EscapeWritesPercentFormsOutsideItsPlainSet)
{
    struct Case {
        std::u16string input;
        const char* expected;
    };
    // Units below 0x100 get two digits and higher ones %u with four, so a surrogate pair gives two
    // escapes. The plain set is not that of encode: ~!'() are escaped here. The zero unit is built
    // by count because a literal would end at it and give an empty string.
    const Case cases[] = {
        {u"", ""},
        {u" ", "%20"},
        {u"@*_+-./azAZ09", "@*_+-./azAZ09"},
        {u"#~!'()", "%23%7E%21%27%28%29"},
        {u"\u00E9\u00FF", "%E9%FF"},
        {u"\u0100\u20AC", "%u0100%u20AC"},
        {kPair, "%uD83D%uDE00"},
        {std::u16string(1, u'\0'), "%00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(UriCodec::escape(core, u16(c.input))), c.expected) << c.expected;
}

TEST_F(UriCodecTest, UnescapeDecodesValidFormsAndKeepsTheRest)
{
    struct Case {
        const char16_t* input;
        std::u16string expected;
    };
    // A percent sign that starts no complete form is copied and scanning resumes right after it,
    // so in %%41 the first sign stays and %41 becomes A. Both forms need their full number of
    // digits: %u20A and %u41 stay as they are.
    const Case cases[] = {
        {u"", u""},
        {u"plain", u"plain"},
        {u"%u20AC", u"\u20AC"},
        {u"%uD83D%uDE00", kPair},
        {u"%41%e9", u"A\u00E9"},
        {u"%zz", u"%zz"},
        {u"ab%4", u"ab%4"},
        {u"%", u"%"},
        {u"%u20A", u"%u20A"},
        {u"%u20AG", u"%u20AG"},
        {u"%u41", u"%u41"},
        {u"%%41", u"%A"},
        {u"%00", std::u16string(1, u'\0')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unitsOf(UriCodec::unescape(core, u16(c.input))), c.expected) << text(u16(c.input));
}

} // namespace
} // namespace razuvez
