/*
 * Checks the functions that make strings from Latin-1, UTF-16 and UTF-8 text, and the core's
 * makers built around them. The tests look at three choices made for each string: whether it
 * copies or borrows its characters, whether it uses 8 or 16 bits per unit, and whether a shared
 * string of the core is returned instead. Malformed input is tried in strict mode, where the maker
 * returns null, and in lenient mode, where a string is still made. The death tests at the end
 * check that sizes too large for 31 bits stop the process.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "StringFixture.h"
#include "vm/platform/PlatformOutput.h"

namespace razuvez {
namespace {

using StringConstructionTest = StringFixture;

TEST_F(StringConstructionTest, Latin1MakersChooseKindAndWidth)
{
    // The array is static because a borrowed string keeps pointing into it.
    static const char kText[] = "abc\xE9";
    String* copy = String::createLatin1(gc, kText);
    EXPECT_TRUE(copy->isDynamic());
    EXPECT_TRUE(copy->is8Bit());
    EXPECT_NE(copy->chars8(), reinterpret_cast<const uint8_t*>(kText));
    EXPECT_EQ(unitsOf(copy), u"abc\u00e9");

    // The last argument asks for a borrowed string. It shares the address of the array and has no
    // room to append in place.
    String* borrowed = String::createLatin1(gc, kText, -1, String::kWidthAny, true);
    EXPECT_TRUE(borrowed->isStatic());
    EXPECT_EQ(borrowed->chars8(), reinterpret_cast<const uint8_t*>(kText));
    EXPECT_EQ(borrowed->charsLeft(), 0u);

    // A width request of 1 forces 16 bits, 0 demands 8 bits, and kWidthAny lets the units decide.
    String* widened = String::createLatin1(gc, kText, 4, 1);
    EXPECT_FALSE(widened->is8Bit());
    EXPECT_TRUE(widened->equals(copy));
}

TEST_F(StringConstructionTest, EmptyAndSmallOneUnitResultsAreTheCoresShared)
{
    EXPECT_EQ(String::createLatin1(gc, ""), core->emptyString());
    EXPECT_EQ(String::createLatin1(gc, nullptr), core->emptyString());
    EXPECT_EQ(String::createLatin1(gc, "a", 1), core->oneCharString('a'));
    EXPECT_EQ(String::createUtf16(gc, u"a", 1), core->oneCharString('a'));
    EXPECT_EQ(utf8("a", true), core->oneCharString('a'));
    EXPECT_EQ(utf8("", true), core->emptyString());
    // 0xE9 without its top bit is 0x69, the letter i. The check makes sure that a unit above 0x7F
    // is not cut down to an index into the shared strings.
    String* high = String::createLatin1(gc, "\xE9", 1);
    EXPECT_NE(high, core->oneCharString(0x69));
    EXPECT_EQ(high->charCodeAtIndex(0), 0xE9);
    EXPECT_TRUE(core->oneCharString('a')->isInterned());
    // The shared one-unit strings end at 0x7F, so a caller has to expect null from 0x80 on.
    EXPECT_EQ(core->oneCharString(0x80), nullptr);
}

TEST_F(StringConstructionTest, Utf16MakerUsesEightBitsWheneverTheUnitsFit)
{
    struct Case {
        const char* name;
        std::u16string units;
        int32_t widthRequest;
        bool strict;
        bool made;
        bool eightBit;
    };
    // Strict mode refuses a high surrogate without a low one after it, while a lone low surrogate
    // passes. A demand for 8 bits fails with null when a unit does not fit. The literal before "b"
    // is split because a hex escape would otherwise take the b as one more digit.
    const Case cases[] = {
        {"ascii", u"abc", String::kWidthAny, false, true, true},
        {"latin-1", u"\u00e9\u00ff", String::kWidthAny, false, true, true},
        {"wide", u"a\u0100", String::kWidthAny, false, true, false},
        {"wide refused", u"a\u0100", 0, false, false, false},
        {"forced wide", u"abc", 1, false, true, false},
        {"pair", u"\xd83d\xde00", String::kWidthAny, true, true, false},
        {"lone high, strict", u"a\xd800" u"b", String::kWidthAny, true, false, false},
        {"lone high at the end, strict", u"a\xd800", String::kWidthAny, true, false, false},
        {"lone high after a wide unit, strict", u"\u0100\xd800", String::kWidthAny, true, false, false},
        {"lone high, lenient", u"a\xd800" u"b", String::kWidthAny, false, true, false},
        {"lone low, strict", u"\xdc00", String::kWidthAny, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        String* s = String::createUtf16(gc, c.units.data(), int32_t(c.units.size()), c.widthRequest, false, c.strict);
        // This has to be an ASSERT, as a null where a string was expected would be dereferenced
        // below. For rows that expect null, the eightBit and units columns are not read.
        ASSERT_EQ(s != nullptr, c.made);
        if (!s)
            continue;
        EXPECT_EQ(s->is8Bit(), c.eightBit);
        EXPECT_EQ(unitsOf(s), c.units);
    }
    EXPECT_TRUE(String::createUtf16(gc, u"abc", -1)->isKnownAscii());
    // The flag means that the units are below 0x80, so one U+00E9 clears it although the string
    // stays 8-bit.
    EXPECT_FALSE(String::createUtf16(gc, u"ab\u00e9", -1)->isKnownAscii());
}

TEST_F(StringConstructionTest, Utf16StaticRequestBorrowsWideUnitsOnly)
{
    static const char16_t kWide[] = u"\u0100xyz";
    String* borrowed = String::createUtf16(gc, kWide, -1, String::kWidthAny, true);
    EXPECT_TRUE(borrowed->isStatic());
    EXPECT_EQ(borrowed->chars16(), kWide);
    // These units fit in 8 bits. A 16-bit buffer cannot serve as 8-bit storage, so the request to
    // borrow gives way to a narrowed copy.
    static const char16_t kNarrow[] = u"xyz";
    String* narrowed = String::createUtf16(gc, kNarrow, -1, String::kWidthAny, true);
    EXPECT_TRUE(narrowed->isDynamic());
    EXPECT_TRUE(narrowed->is8Bit());
}

TEST_F(StringConstructionTest, Utf8StrictAndLenientDecoding)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool strict;
        bool made;
        bool eightBit;
        std::u16string units;
    };
    // In lenient mode a byte that cannot be decoded becomes the unit of the same value, so the
    // cut-off E2 82 gives U+00E2 U+0082. F4 90 80 80 would decode to 0x110000, just past the last
    // code point, and F0 9F 98 80 is U+1F600, stored as the pair D83D DE00. U+00FF decoded from
    // UTF-8 makes a 16-bit string, although the UTF-16 maker keeps the same unit in 8 bits.
    const Case cases[] = {
        {"e acute stays narrow", "\xC3\xA9", true, true, true, u"\u00e9"},
        {"y diaeresis needs 16 bits", "\xC3\xBF", true, true, false, u"\u00ff"},
        {"euro sign", "a\xE2\x82\xAC", true, true, false, u"a\u20ac"},
        {"supplementary as a pair", "\xF0\x9F\x98\x80", true, true, false, u"\xd83d\xde00"},
        {"encoded surrogate is kept", "\xED\xA0\x80", true, true, false, u"\xd800"},
        {"lone continuation, strict", "\x80", true, false, false, u""},
        {"lone continuation, lenient", "\x80", false, true, true, u"\u0080"},
        {"truncated, strict", "a\xE2\x82", true, false, false, u""},
        {"truncated, lenient", "a\xE2\x82", false, true, true, u"a\u00e2\u0082"},
        {"overlong, strict", "\xC0\x80", true, false, false, u""},
        {"overlong, lenient", "\xC0\x80", false, true, true, u"\u00c0\u0080"},
        {"short four-byte lead, lenient", "\xF0\x9F", false, true, true, u"\u00f0\u009f"},
        {"beyond U+10FFFF, strict", "\xF4\x90\x80\x80", true, false, false, u""},
        {"beyond U+10FFFF, lenient", "\xF4\x90\x80\x80", false, true, true, u"\u00f4\u0090\u0080\u0080"},
        {"lead F8, strict", "\xF8\x80\x80\x80\x80", true, false, false, u""},
        {"invalid byte among wide text, lenient", "\xE2\x82\xAC\xFF", false, true, false, u"\u20ac\u00ff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        String* s = utf8(c.bytes, c.strict);
        ASSERT_EQ(s != nullptr, c.made);
        if (!s)
            continue;
        EXPECT_EQ(s->is8Bit(), c.eightBit);
        EXPECT_EQ(unitsOf(s), c.units);
    }
}

TEST_F(StringConstructionTest, Utf8WidthRequests)
{
    // U+00FF counts as too wide for this maker, so a demand for 8 bits ends in null, while U+00E9
    // is accepted.
    EXPECT_EQ(utf8("\xC3\xBF", true, 0), nullptr) << "8 bits demanded, U+00FF met";
    EXPECT_TRUE(utf8("\xC3\xA9", true, 0)->is8Bit());
    String* forced = utf8("abc", true, 1);
    EXPECT_FALSE(forced->is8Bit());
    EXPECT_EQ(unitsOf(forced), u"abc");
    EXPECT_FALSE(forced->isKnownAscii()) << "the 7-bit flag belongs to 8-bit strings";
}

TEST_F(StringConstructionTest, Utf8StaticRequestBorrowsAsciiOnly)
{
    // ASCII bytes are already the units of the string, so the buffer can be used as it is. In
    // "caf" plus C3 A9 two bytes decode to one unit, which needs storage of its own.
    static const char kAscii[] = "plain";
    String* borrowed = String::createUtf8(gc, reinterpret_cast<const uint8_t*>(kAscii), -1, String::kWidthAny, true);
    EXPECT_TRUE(borrowed->isStatic());
    EXPECT_TRUE(borrowed->isKnownAscii());
    EXPECT_EQ(borrowed->chars8(), reinterpret_cast<const uint8_t*>(kAscii));
    static const char kLatin[] = "caf\xC3\xA9";
    String* decoded = String::createUtf8(gc, reinterpret_cast<const uint8_t*>(kLatin), -1, String::kWidthAny, true);
    EXPECT_TRUE(decoded->isDynamic());
    EXPECT_EQ(unitsOf(decoded), u"caf\u00e9");
}

TEST_F(StringConstructionTest, DynamicStringsKeepTheRoomOfTheirBlock)
{
    String* s = String::createDynamic(gc, "abc", 3, String::k8, true, 10);
    EXPECT_TRUE(s->isKnownAscii());
    EXPECT_GE(s->charsLeft(), 10u);
    // In an 8-bit string a unit is one byte, so used plus free units must equal the size of the
    // block.
    EXPECT_EQ(s->charsLeft() + 3, TVgc::GC::sizeOf(s->chars8())) << "the size-class rounding counts too";
    String* wideOne = String::createDynamic(gc, nullptr, 3, String::k16, true, 0);
    EXPECT_FALSE(wideOne->isKnownAscii());
}

TEST_F(StringConstructionTest, MakersOfTheCore)
{
    // The smallest int32 is written as a difference because 2147483648 does not fit an int before
    // the minus is applied.
    EXPECT_EQ(unitsOf(core->stringFromInt(-2147483647 - 1)), u"-2147483648");
    EXPECT_EQ(unitsOf(core->stringFromUint(4294967295u)), u"4294967295");
    // A null string takes part in a concatenation as the text "null", on either side.
    EXPECT_EQ(unitsOf(core->concatStrings(nullptr, narrow("x"))), u"nullx");
    EXPECT_EQ(unitsOf(core->concatStrings(narrow("x"), nullptr)), u"xnull");
    EXPECT_EQ(core->newStringFromUtf8CString(nullptr), core->emptyString());
    EXPECT_EQ(unitsOf(core->newStringFromUtf8CString("\x80z")), u"\u0080z") << "lenient";
    EXPECT_EQ(core->newStringFromUtf8("\x80z", -1, true), nullptr);
    EXPECT_TRUE(core->newStringLatin1CString("const")->isStatic());

    // Passing false swaps the bytes of each unit: 0x4100 becomes 0x0041 and 0xAC20 becomes 0x20AC.
    // The final 0 ends the text when the length is -1; with a length of 0 nothing is read.
    const char16_t swapped[] = {0x4100, 0xAC20, 0};
    EXPECT_EQ(unitsOf(core->newStringFromUtf16Ordered(false, swapped, -1)), u"A\u20ac");
    EXPECT_EQ(unitsOf(core->newStringFromUtf16Ordered(true, u"A\u20ac", 2)), u"A\u20ac");
    EXPECT_EQ(core->newStringFromUtf16Ordered(false, swapped, 0), core->emptyString());
    // A swapped 0x3000 is 0x0030, the digit 0, so each of the 3000 units must change.
    std::u16string many(3000, u'\u3000');
    EXPECT_EQ(unitsOf(core->newStringFromUtf16Ordered(false, many.data(), int32_t(many.size()))),
              std::u16string(3000, u'\u0030'));
}

TEST_F(StringConstructionTest, CloneIntoKeepsTheWidth)
{
    String* eight = narrow("abc\xE9");
    String* copy = eight->cloneInto(gc);
    EXPECT_NE(copy, eight);
    EXPECT_TRUE(copy->is8Bit());
    EXPECT_TRUE(copy->equals(eight));
    // The units of "abc" would fit in 8 bits, so this shows that a clone takes over the width and
    // does not choose it anew.
    String* sixteen = wide(u"abc");
    EXPECT_FALSE(sixteen->cloneInto(gc)->is8Bit());
}

// EXPECT_DEATH matches its pattern against standard error, so the hook sends the printed message
// there.
void toStandardError(const char* text)
{
    std::fputs(text, stderr);
}

using StringConstructionDeathTest = StringConstructionTest;

// GoogleTest runs suites whose names end in DeathTest before the others. The hook is set inside
// the dying statement, which runs in a child process, so the test process keeps its own hook.
TEST_F(StringConstructionDeathTest, SizesBeyondThirtyOneBitsStopTheProcess)
{
    constexpr const char* kTooLarge = "attempting to allocate too-large object";
    // 0x40000000 units of two bytes are 0x80000000 bytes, one more than 31 bits can hold.
    EXPECT_DEATH(
        {
            setPrintHook(toStandardError);
            String::createDynamic(gc, nullptr, 0x40000000, String::k16, false);
        },
        kTooLarge);
    // Here the extra room tips the sum over: 0x7FFFFFF0 + 0x10 = 0x80000000.
    EXPECT_DEATH(
        {
            setPrintHook(toStandardError);
            String::createDynamic(gc, nullptr, 0x7FFFFFF0, String::k8, false, 0x10);
        },
        kTooLarge);
}

} // namespace
} // namespace razuvez
