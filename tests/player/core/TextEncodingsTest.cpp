/*
 * Checks the conversions between UTF-8, UTF-16 and single-byte code pages, with literal tables for
 * malformed input and ICU as the reference for well-formed text. Converters that fill a caller's
 * buffer go through decoded and encoded, which trim the buffer to the returned count. Converters
 * that allocate go through ownedUtf16 and ownedNarrow, which copy the result into a standard
 * string and free it, so an expectation can compare in one expression without a leak.
 */
#include <gtest/gtest.h>

#include <string>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>
#include <vector>

#include "player/core/util/TextEncodings.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

using Bytes = std::vector<uint8_t>;
using Units = std::vector<char16_t>;

// Runs decodeUtf8 into a buffer one unit larger than the stated capacity and cuts it to the
// returned count. The 0xAAAA filler makes a unit that was counted but not written show up as a
// mismatch.
Units decoded(const Bytes& bytes, int32_t capacity = 64)
{
    Units out(size_t(capacity) + 1, 0xAAAA);
    const int32_t count = decodeUtf8(bytes.data(), int32_t(bytes.size()), out.data(), capacity);
    out.resize(size_t(count));
    return out;
}

// The opposite direction of decoded. The count is in bytes here, so the two units 0xD83D 0xDE00
// come back as a vector of four.
Bytes encoded(const Units& units, int32_t capacity = 64)
{
    Bytes out(size_t(capacity) + 1, 0xAA);
    const int32_t count = encodeUtf16(units.data(), int32_t(units.size()), out.data(), capacity);
    out.resize(size_t(count));
    return out;
}

// Takes ownership: the units are copied up to their terminator and then freed, so the caller must
// not touch the pointer again. Null turns into a visible text, which keeps it distinct from an
// empty result.
std::u16string ownedUtf16(char16_t* units)
{
    std::u16string text = units ? std::u16string(units) : u"<null>";
    TVgc::systemFreeNonNull(units);
    return text;
}

// Works as ownedUtf16 does, for bytes. The copy ends at the first zero byte, so anything after an
// embedded zero is not compared.
std::string ownedNarrow(char* text)
{
    std::string copy = text ? std::string(text) : "<null>";
    TVgc::systemFreeNonNull(text);
    return copy;
}

TEST(TextEncodings, DecodingTable)
{
    struct Case {
        const char* name;
        Bytes bytes;
        Units units;
    };
    // 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9. The four-byte row carries 0x1F600; less 0x10000
    // that is 0xF600, whose upper ten bits 0x3D give 0xD83D and whose lower ten bits 0x200 give
    // 0xDE00. A sequence cut off by the end of the input adds a counted zero unit after the 'a',
    // while a stray continuation byte passes through as its own value.
    const Case cases[] = {
        {"two-byte sequence", {0xC3, 0xA9}, {0xE9}},
        {"encoded surrogate", {0xED, 0xA0, 0x80}, {0xFFFD}},
        {"four-byte sequence", {0xF0, 0x9F, 0x98, 0x80}, {0xD83D, 0xDE00}},
        {"stray continuation byte", {0xA9}, {0xA9}},
        {"truncated last sequence", {'a', 0xC3}, {'a', 0}},
        {"beyond U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, {0xFFFD}},
        {"overlong slash (lenient)", {0xC0, 0xAF}, {0x2F}},
        {"six-byte form of U+7FFFFFFF", {0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF}, {0xFFFD}},
        {"five-byte form of U+200000", {0xF8, 0x88, 0x80, 0x80, 0x80}, {0xFFFD}},
        {"six-byte form that wraps to 0", {0xFC, 0x80, 0x80, 0x80, 0x80, 0x80}, {0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decoded(c.bytes), c.units) << c.name;
}

TEST(TextEncodings, DecodingIntoTooSmallAnOutputEmptiesIt)
{
    // The text needs three units, 'a' and a surrogate pair. With a capacity of two the result is
    // not cut to 'a': the count is 0 and the first unit is cleared. The fourfold buffer leaves
    // out[2] as a guard behind the capacity.
    const Bytes pair = {'a', 0xF0, 0x9F, 0x98, 0x80};
    Units out(4, 0xAAAA);
    EXPECT_EQ(decodeUtf8(pair.data(), 5, out.data(), 2), 0);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 0xAAAA) << "nothing is written past the capacity";
    // A lone lead byte counts as nothing, unlike the same byte after an 'a' in the decoding table,
    // where the zero unit is part of the count.
    const Bytes alone = {0xC3};
    EXPECT_EQ(decodeUtf8(alone.data(), 1, out.data(), 1), 0);
    EXPECT_EQ(out[0], 0);
}

TEST(TextEncodings, CountingModeAgreesWithWhatIsWritten)
{
    // A null output with capacity 0 asks for the count alone. The texts need 3, 3 and 2 units: the
    // emoji takes two, and the encoded surrogate becomes a single replacement unit.
    const Bytes texts[] = {{'a', 0xC3, 0xA9, 0xE4, 0xB8, 0xAD}, {0xF0, 0x9F, 0x98, 0x80, 'x'}, {0xA9, 0xED, 0xA0, 0x80}};
    for (const Bytes& text : texts)
        EXPECT_EQ(decodeUtf8(text.data(), int32_t(text.size()), nullptr, 0), int32_t(decoded(text).size()));
    // Counting gives 0 for the whole text when its last sequence is cut off, although an 'a' comes
    // first, so a count of 0 does not prove that the input was empty.
    const Bytes truncated = {'a', 0xE4, 0xB8};
    EXPECT_EQ(decodeUtf8(truncated.data(), 3, nullptr, 0), 0);
}

TEST(TextEncodings, EncodingTable)
{
    struct Case {
        const char* name;
        Units units;
        Bytes bytes;
    };
    // The two surrogate halves are treated differently. A high half without a partner becomes
    // U+FFFD, bytes EF BF BD, and the unit after it is still encoded by itself; a lone low half
    // keeps its value in three-byte form. 0x800 is the first unit that needs three bytes.
    const Case cases[] = {
        {"surrogate pair", {0xD83D, 0xDE00}, {0xF0, 0x9F, 0x98, 0x80}},
        {"lone high surrogate", {0xD83D}, {0xEF, 0xBF, 0xBD}},
        {"high surrogate before a letter", {0xD83D, 'a'}, {0xEF, 0xBF, 0xBD, 'a'}},
        {"lone low surrogate", {0xDE00}, {0xED, 0xB8, 0x80}},
        {"latin and ascii", {'a', 0xE9, 0x800}, {'a', 0xC3, 0xA9, 0xE0, 0xA0, 0x80}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encoded(c.units), c.bytes) << c.name;
    // The pair needs four bytes and gets three, so the count is 0 and the first byte is cleared;
    // out[3] guards the end of the capacity.
    Bytes out(8, 0xAA);
    const Units pair = {0xD83D, 0xDE00};
    EXPECT_EQ(encodeUtf16(pair.data(), 2, out.data(), 3), 0);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[3], 0xAA);
    // Each half is counted by itself at three bytes, giving 6 where the encoder writes 4. The
    // count is thus a size to allocate by, not the exact length.
    EXPECT_EQ(encodeUtf16(pair.data(), 2, nullptr, 0), 6) << "counting takes 1 to 3 bytes per unit";
}

TEST(TextEncodings, AllocatingConverters)
{
    // The cut-off lead byte decodes to a zero unit, which ends the text right after the 'a'.
    EXPECT_EQ(ownedUtf16(utf8ToUtf16("a\xC3")), u"a");
    EXPECT_EQ(ownedUtf16(utf8ToUtf16("\xC3")), u"<null>") << "a non-empty text that decodes to nothing";
    EXPECT_EQ(ownedUtf16(utf8ToUtf16("")), u"");
    EXPECT_EQ(ownedUtf16(utf8ToUtf16("caf\xC3\xA9")), u"caf\u00e9");
    EXPECT_EQ(ownedNarrow(utf16ToUtf8(u"caf\u00e9", false)), "caf\xC3\xA9");
    EXPECT_EQ(ownedNarrow(utf16ToUtf8(u"\u6100\u6200", true)), "ab") << "big-endian units are swapped first";
    // A null source still yields an allocated empty text; a null result would read as <null> here.
    EXPECT_EQ(ownedNarrow(utf16ToUtf8(nullptr, false)), "");
    // 302 bytes become 301 units, so byte and unit lengths differ in a text far longer than the
    // other rows.
    const std::string longLatin = "\xC3\xA9" + std::string(300, 'x');
    EXPECT_EQ(ownedUtf16(utf8ToUtf16(longLatin.c_str())), u"\u00e9" + std::u16string(300, u'x'));
}

// ICU is the judge of well-formed text both ways.
TEST(TextEncodings, WellFormedTextMatchesIcu)
{
    // The last text holds U+FFFF and U+10FFFF, the upper ends of the three-byte and four-byte
    // forms.
    const char* texts[] = {"plain ascii", "\xC3\xA9t\xC3\xA9 \xC3\xBC\xC3\x9F", "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97",
                           "\xF0\x9F\x98\x80 mixed \xE2\x82\xAC", "\xEF\xBF\xBF\xF4\x8F\xBF\xBF"};
    for (const char* text : texts) {
        UChar judged[64];
        int32_t judgedLength = 0;
        UErrorCode status = U_ZERO_ERROR;
        // The length -1 tells ICU that the source ends at its zero byte.
        u_strFromUTF8(judged, 64, &judgedLength, text, -1, &status);
        ASSERT_TRUE(U_SUCCESS(status)) << text;
        const std::u16string ours = ownedUtf16(utf8ToUtf16(text));
        EXPECT_EQ(ours, std::u16string(reinterpret_cast<char16_t*>(judged), size_t(judgedLength))) << text;

        char back[256];
        int32_t backLength = 0;
        status = U_ZERO_ERROR;
        u_strToUTF8(back, 256, &backLength, judged, judgedLength, &status);
        ASSERT_TRUE(U_SUCCESS(status));
        // The way back starts from the units the player's own decoder made, while ICU starts from
        // its own, so both directions have to agree.
        EXPECT_EQ(ownedNarrow(utf16ToUtf8(reinterpret_cast<const char16_t*>(ours.c_str()), false)), std::string(back, size_t(backLength)));
    }
}

TEST(TextEncodings, StrictFormRefusesWhatTheLenientOneAccepts)
{
    struct Case {
        const char* name;
        Bytes bytes;
        bool valid;
    };
    // C0 AF and E0 80 AF both carry 0x2F in more bytes than it needs. The strict form rejects
    // them, where the lenient decoder turns C0 AF into a slash.
    const Case cases[] = {
        {"ascii", {'a', '/'}, true},
        {"four bytes", {0xF0, 0x9F, 0x98, 0x80}, true},
        {"overlong slash", {0xC0, 0xAF}, false},
        {"overlong three bytes", {0xE0, 0x80, 0xAF}, false},
        {"stray continuation", {0x80}, false},
        {"missing continuation", {0xC3, 'a'}, false},
        {"encoded surrogate", {0xED, 0xA0, 0x80}, false},
        {"beyond U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, false},
        {"truncated", {0xE4, 0xB8}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isStrictUtf8(c.bytes.data(), c.bytes.size()), c.valid) << c.name;
    const Bytes overlong = {'a', 0xC0, 0xAF, 0xC3, 0xA9};
    // decodeUtf8Strict takes no capacity, so the buffer has to be large enough beforehand; one
    // unit per input byte suffices. Each of the two bad bytes becomes its own U+FFFD and decoding
    // goes on, so five bytes give four units.
    Units out(overlong.size());
    out.resize(size_t(decodeUtf8Strict(overlong.data(), int32_t(overlong.size()), out.data())));
    EXPECT_EQ(out, (Units{'a', 0xFFFD, 0xFFFD, 0xE9}));
}

TEST(TextEncodings, ByteOrderMarks)
{
    struct Case {
        const char* text;
        int32_t encoding;
    };
    // 6 is the answer when no complete mark is found, which covers an incomplete mark, an empty
    // text and null. The other numbers are the encodings that convertToNarrow takes.
    const Case cases[] = {{"\xFE\xFF", 1}, {"\xFF\xFE", 2}, {"\xEF\xBB\xBF", 0}, {"\xEF\xBB", 6}, {"x", 6}, {"", 6}, {nullptr, 6}};
    for (const Case& c : cases)
        EXPECT_EQ(detectByteOrderMark(c.text), c.encoding) << (c.text ? c.text : "null");
}

TEST(TextEncodings, NarrowConversionsByEncoding)
{
    // 'a' and U+00E9 with their bytes swapped, so 0x6100 has to be read as 0x0061.
    const char16_t bigEndian[] = {0x6100, 0xE900, 0};
    struct Case {
        const void* text;
        int32_t encoding;
        bool flag;
        const char* expected;
    };
    // The text is an untyped pointer because encodings 1 and 2 read 16-bit units and the other
    // rows pass bytes. An encoding without a converter, such as 9, gives an empty text, and so
    // does a null source.
    const Case cases[] = {
        {"caf\xC3\xA9", 0, false, "caf\xC3\xA9"},
        {bigEndian, 1, false, "a\xC3\xA9"},
        {u"a\u00e9", 2, false, "a\xC3\xA9"},
        {u"", 2, false, ""},
        {"\x80\x81\xE9", 3, false, "\xE2\x82\xAC\xC2\x81\xC3\xA9"},
        {"\x8E", 4, false, "\xC3\xA9"},
        {"\x80", 5, false, "\xE2\x82\xAC"},
        {"\x80", 6, true, "\xE2\x82\xAC"},
        {"plain", 4, false, "plain"},
        {"x", 9, false, ""},
        {nullptr, 0, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ownedNarrow(convertToNarrow(c.text, c.encoding, c.flag)), c.expected) << "encoding " << c.encoding;
}

// ICU's converters judge the single-byte code pages of the iconv stand-in.
TEST(TextEncodings, CodePagesMatchIcu)
{
    const std::pair<int32_t, const char*> pages[] = {{4, "macintosh"}, {5, "windows-1252"}};
    for (auto [encoding, icuName] : pages) {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open(icuName, &status);
        ASSERT_TRUE(U_SUCCESS(status)) << icuName;
        // The ASCII half is left out; the plain row of the table before covers it for encoding 4.
        for (int byte = 0x80; byte < 0x100; ++byte) {
            const char text[2] = {char(byte), 0};
            UChar unit[4];
            status = U_ZERO_ERROR;
            const int32_t length = ucnv_toUChars(converter, unit, 4, text, 1, &status);
            // U+FFFD and 0x1A are substitution characters, not mappings, and a C1 control is what
            // an unassigned byte may come out as. Such bytes have no ICU verdict and are skipped.
            if (U_FAILURE(status) || length != 1 || unit[0] == 0xFFFD || unit[0] == 0x1A || (unit[0] >= 0x80 && unit[0] < 0xA0))
                continue; // undefined in ICU's table
            char expected[8];
            int32_t expectedLength = 0;
            status = U_ZERO_ERROR;
            u_strToUTF8(expected, 8, &expectedLength, unit, 1, &status);
            EXPECT_EQ(ownedNarrow(convertToNarrow(text, encoding, false)), std::string(expected, size_t(expectedLength)))
                << icuName << " byte " << byte;
        }
        ucnv_close(converter);
    }
}

// The player's own tables against ICU's, both ways; ICU leaves Windows-1252's
// five gaps undefined where the player reads them as C1 controls.
TEST(TextEncodings, OwnTablesMatchIcu)
{
    // The two directions differ in shape: every byte yields a unit, but a unit may have no byte,
    // so toByte reports success apart from the value.
    struct Table {
        const char* icuName;
        char16_t (*toUnit)(uint8_t);
        bool (*toByte)(char16_t, uint8_t&);
    };
    const Table tables[] = {{"windows-1252", windowsLatin1ToUnit, unitToWindowsLatin1},
                            {"macintosh", macRomanToUnit, unitToMacRoman}};
    for (const Table& table : tables) {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open(table.icuName, &status);
        ASSERT_TRUE(U_SUCCESS(status)) << table.icuName;
        for (int byte = 0; byte < 0x100; ++byte) {
            const char text[1] = {char(byte)};
            UChar unit[4];
            status = U_ZERO_ERROR;
            const int32_t length = ucnv_toUChars(converter, unit, 4, text, 1, &status);
            // Unlike the test above, a C1 result counts as defined here. A gap passes either way,
            // since the player's table gives the byte's own value: 0x81 must read as U+0081.
            const bool defined = U_SUCCESS(status) && length == 1 && unit[0] != 0xFFFD && unit[0] != 0x1A;
            const char16_t own = table.toUnit(uint8_t(byte));
            if (!defined) {
                EXPECT_EQ(own, char16_t(byte)) << table.icuName << " gap " << byte;
                continue;
            }
            EXPECT_EQ(own, unit[0]) << table.icuName << " byte " << byte;
            uint8_t back = 0;
            EXPECT_TRUE(table.toByte(own, back));
            EXPECT_EQ(back, byte) << table.icuName;
        }
        ucnv_close(converter);
    }
    uint8_t byte = 0;
    // U+4E2D lies outside Windows-1252, and U+00A4 has a byte there but none in Mac Roman.
    EXPECT_FALSE(unitToWindowsLatin1(0x4E2D, byte));
    EXPECT_FALSE(unitToMacRoman(0x00A4, byte));
}

TEST(TextEncodings, WindowsLatin1AndUtf8BothWays)
{
    std::string all;
    for (int byte = 1; byte < 0x100; ++byte)
        all += char(byte);
    // Three bytes per input byte is the worst case, reached by 0x80, which becomes E2 82 AC.
    std::string utf8(all.size() * 3, '\0');
    utf8.resize(windowsLatin1ToUtf8(reinterpret_cast<const uint8_t*>(all.data()), all.size(),
                                    reinterpret_cast<uint8_t*>(utf8.data())));
    // Bytes 0x01 to 0x7F take one byte each and fill offsets 0 to 0x7E, so the form of 0x80 starts
    // at offset 0x7F.
    EXPECT_EQ(utf8.substr(0x7F, 3), "\xE2\x82\xAC") << "0x80";
    EXPECT_EQ(utf8.substr(utf8.size() - 2), "\xC3\xBF") << "0xFF";
    std::string back(utf8.size(), '\0');
    back.resize(utf8ToWindowsLatin1(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size(),
                                    reinterpret_cast<uint8_t*>(back.data())));
    EXPECT_EQ(back, all);
}

TEST(TextEncodings, NarrowForVersion)
{
    // Version 6 is where the text starts to be taken as UTF-8, or as Windows-1252 when the flag is
    // set: 0x80 then becomes the euro sign.
    EXPECT_EQ(ownedNarrow(narrowForVersion("caf\xE9", 5, false)), "caf\xE9") << "below 6 the bytes stay";
    EXPECT_EQ(ownedNarrow(narrowForVersion("caf\xC3\xA9", 6, false)), "caf\xC3\xA9");
    EXPECT_EQ(ownedNarrow(narrowForVersion("caf\x80", 6, true)), "caf\xE2\x82\xAC");
    EXPECT_EQ(ownedNarrow(narrowForVersion(nullptr, 6, true)), "");
}

TEST(TextEncodings, Utf16Helpers)
{
    char16_t text[] = u"Abc\u00c9";
    EXPECT_EQ(utf16Length(text), 4);
    char16_t copy[8];
    utf16Copy(copy, text);
    EXPECT_EQ(compareUtf16(copy, text), 0);
    EXPECT_LT(compareUtf16(u"ab", u"ac"), 0);
    // The limit of 2 ends the comparison before X and Y, the first units that differ.
    EXPECT_EQ(compareUtf16N(u"abX", u"abY", 2), 0);
    EXPECT_EQ(compareUtf16NoCaseN(u"ABC\u00c9", u"abc\u00e9", 4), 0);
    // Case changes happen in place, so the text must be writable; U+00C9 shows that they reach
    // beyond ASCII.
    toLowerUtf16(text);
    EXPECT_EQ(std::u16string(text), u"abc\u00e9");
    toUpperUtf16(text);
    EXPECT_EQ(std::u16string(text), u"ABC\u00c9");
    EXPECT_TRUE(isUtf16CodePage(1200));
    EXPECT_TRUE(isUtf16CodePage(1201));
    EXPECT_FALSE(isUtf16CodePage(65001));
    // Code page 1201 is big-endian UTF-16, so 0x0061 is stored as 0x6100; 1200 copies the unit
    // unchanged.
    EXPECT_EQ(ownedUtf16(copyUtf16ForCodePage(u"a", 1201)), u"\u6100");
    EXPECT_EQ(ownedUtf16(copyUtf16ForCodePage(u"a", 1200)), u"a");
    EXPECT_TRUE(isAsciiText(nullptr));
    EXPECT_FALSE(isAsciiText("\x80"));
}

} // namespace
} // namespace coreplayer
