/*
 * Feeds fixed byte strings through PlatformEncodings in both directions and compares the result
 * byte for byte. A table drives most of it: a small numeric kind, or a Windows code page number,
 * picks the encoding, and a flag switches some kinds from Mac Roman to Windows-1252. The same
 * sample bytes recur under different kinds, so a row that picks the wrong table gives a visibly
 * different character. The last tests cover how a system charset name becomes a code page number,
 * with 10000 as the fallback, and how an empty optional text is told from a filled one.
 */
#include <gtest/gtest.h>

#include <memory>

#include "host/codepage/CodePage.h"
#include "platform/ios/system/PlatformEncodings.h"
#include "player/core/util/CharsetRegistry.h"

namespace vyr {
namespace {

TEST(PlatformEncodingsTest, NarrowTextOfEachKindToUtf8)
{
    struct Case {
        std::string bytes;
        int32_t kind;
        int32_t flag;
        std::string utf8;
    };
    // Byte 80 tells the tables apart: it is the euro sign under kinds 3 and 5, and A with
    // diaeresis under kind 4. Kind 6 follows the flag, Mac Roman at 0 and Windows-1252 at 1. Bytes
    // 81, 8D and 9D have no character in Windows-1252 and become the control characters of the
    // same value. Kinds 2 and 7 give an empty text even for input that is not empty.
    const Case cases[] = {
        {"\x80", 3, 0, "\xE2\x82\xAC"},
        {"\xE9", 3, 0, "\xC3\xA9"},
        {"\x81\x8D\x9D", 3, 0, "\xC2\x81\xC2\x8D\xC2\x9D"},
        {"caf\xE9 \x93ok\x94", 3, 0, "caf\xC3\xA9 \xE2\x80\x9Cok\xE2\x80\x9D"},
        {"\x80", 5, 0, "\xE2\x82\xAC"},
        {"\x80", 4, 0, "\xC3\x84"},
        {"\x8E", 6, 0, "\xC3\xA9"},
        {"\x80", 6, 1, "\xE2\x82\xAC"},
        {"plain", 4, 0, "plain"},
        {"\x80", 2, 0, ""},
        {"\x80", 7, 0, ""},
        {"", 3, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlatformEncodings::convertToUtf8(c.bytes, c.kind, c.flag), c.utf8) << c.kind << " " << c.bytes;
}

TEST(PlatformEncodingsTest, Utf8ToEachKindStaysWithinItsInput)
{
    struct Case {
        std::string utf8;
        int32_t kind;
        int32_t flag;
        std::string bytes;
    };
    // Kind 3 replaces what it can't hold with '?', while Mac Roman gives up the whole text. E2 82
    // 2C shows why continuation bytes must be checked: with its top bits masked off it would add
    // up to 2000 + 80 + 2C, the euro sign's 20AC, yet 2C is no continuation byte. Some literals
    // are split because a following "a" or "b" would be read as another hex digit of the escape.
    const Case cases[] = {
        {"\xE2\x82\xAC", 3, 0, "\x80"},
        {"\xC3\xA9t\xC3\xA9", 5, 0, "\xE9t\xE9"},
        {"\xC2\x81", 3, 0, "\x81"},
        {"\xE4\xB8\xAD" "a", 3, 0, "?a"},          // U+4E2D is not in Windows-1252: one '?' for its three bytes
        {"\xF0\x9F\x98\x80" "b", 3, 0, "?b"},
        {"\xC5\x92", 3, 0, "\x8C"},
        {"\x80z", 3, 0, "\x80z"},                  // a stray continuation byte passes through
        {"\xE0\x82\xAC" "a", 3, 0, "?a"},           // the euro sign's value, but not its form
        {"\xE2\x82\x2C" "x", 3, 0, "?x"},
        // Cut sequences end the text without reading past it.
        {"a\xC3", 3, 0, "a?"},
        {"a\xE4\xB8", 3, 0, "a?"},
        {"\xE2\x82", 3, 0, "?"},
        {"\xF0\x9F\x98", 3, 0, "?"},
        // Mac Roman, whole or not at all.
        {"\xC3\xA9", 4, 0, "\x8E"},
        {"\xC3\xA9", 6, 1, "\xE9"},
        {"\xE2\x82\xAC", 6, 0, "\xDB"},
        {"\xE4\xB8\xAD", 4, 0, ""},
        {"\xC3", 4, 0, ""},
        {"", 3, 0, ""},
    };
    for (const Case& c : cases) {
        // A copy with nothing after it, so that a read past the end is seen.
        const std::unique_ptr<char[]> exact(new char[c.utf8.size()]);
        // A std::string keeps a zero after its text, which would hide a read one byte too far from
        // a memory checker; this array ends exactly with the input.
        std::copy(c.utf8.begin(), c.utf8.end(), exact.get());
        EXPECT_EQ(PlatformEncodings::utf8ToCodePage({exact.get(), c.utf8.size()}, c.kind, c.flag), c.bytes)
            << c.kind << " " << c.utf8;
    }
}

TEST(PlatformEncodingsTest, TheSystemCodePageIsMacRomanForUtf8OnlyByItsFlag)
{
    EXPECT_EQ(PlatformEncodings::utf8ToSystemCodePage(nullptr, 0), "");
    EXPECT_EQ(PlatformEncodings::utf8ToSystemCodePage("plain", 0), "plain");
    EXPECT_EQ(PlatformEncodings::utf8ToSystemCodePage("\xC3\xA9", 0), "\x8E");
    EXPECT_EQ(PlatformEncodings::utf8ToSystemCodePage("\xC3\xA9", 1), "\xE9");
    // The flag changes the table here too: at 0 byte E9 is Mac Roman's E with grave, at 1 it is
    // Windows-1252's e with acute.
    EXPECT_EQ(PlatformEncodings::codePageToUtf16("\x80\xE9", 4, 0), u"\u00C4\u00C8");
    EXPECT_EQ(PlatformEncodings::codePageToUtf16("\x80\xE9", 4, 1), u"\u20AC\u00E9");
    EXPECT_EQ(PlatformEncodings::codePageToUtf16("", 3, 0), u"");
}

TEST(PlatformEncodingsTest, WideTextToNumberedCodePages)
{
    struct Case {
        std::u16string text;
        int32_t codePage;
        std::string bytes;
    };
    // 1200 stores the low byte first, so U+20AC becomes AC 20, and 1201 stores it as 20 AC. Both
    // expected strings carry an explicit length because their zero bytes would otherwise end the
    // literal. U+1F600 takes two UTF-16 units but yields a single '?'.
    const Case cases[] = {
        {u"A\u20AC", 1200, std::string("A\0\xAC\x20", 4)},
        {u"A\u20AC", 1201, std::string("\0A\x20\xAC", 4)},
        {u"\u20AC\u4E2D\U0001F600.", 1252, "\x80??."},
        {u"\u00E9\u4E2D", 10000, "\x8E?"},
        {u"\u00E9", 12345, "\x8E"},          // a code page the device lacks reads as Mac Roman
        {u"\u0416\u4E2D", 1251, "\xC6?"},
        {u"\u00E9", 28591, "\xE9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlatformEncodings::wideToCodePage(c.text, c.codePage), c.bytes) << c.codePage;
        // A '?' stands for a character that was lost, so such rows can't be converted back to
        // their text.
        if (c.bytes.find('?') == std::string::npos) {
            EXPECT_EQ(PlatformEncodings::codePageToWide(c.bytes, c.codePage), c.text) << c.codePage;
        }
    }
    EXPECT_EQ(PlatformEncodings::codePageToWide(std::string("A\0B", 3), 1200), u"A") << "an odd last byte is dropped";
    EXPECT_EQ(PlatformEncodings::codePageToWide("\x81\x8D", 1252), u"\u0081\u008D");
}

TEST(PlatformEncodingsTest, SystemCodePageNumbers)
{
    // The ISO-8859 numbers are 28590 plus the part: 1 gives 28591 and 15 gives 28605. A part that
    // doesn't exist, a "CP" without digits and an unknown name all give 0.
    const std::pair<const char*, int> names[] = {
        {"UTF-8", 65001},   {"utf8", 65001}, {"ISO-8859-1", 28591}, {"ISO-8859-15", 28605}, {"CP1251", 1251},
        {"EUC-JP", 20932},  {"KOI8-R", 20866}, {"ISO-8859-99", 0},  {"CP", 0},              {"BOGUS", 0},
    };
    for (const auto& [name, codePage] : names)
        EXPECT_EQ(host::windowsCodePageOfName(name), codePage) << name;

    std::unique_ptr<coreplayer::CharsetRegistry> registry(coreplayer::CharsetRegistry::create());
    const int32_t system = host::systemWindowsCodePage();
    // The machine's own charset decides which branch runs, so the expected value is worked out
    // here. A code page of 0, or one the registry can't name, must fall back to 10000.
    const bool listed = system != 0 && registry->nameOf(system);
    EXPECT_EQ(PlatformEncodings::systemCodePage(registry.get()), listed ? system : 10000);
    EXPECT_EQ(PlatformEncodings::systemCodePage(nullptr), 10000);
}

TEST(PlatformEncodingsTest, OnlyATextWithACharacterIsNonEmpty)
{
    // The argument is an lvalue because the call may change it: an empty text is reset to no
    // value, while a filled one is left as it was.
    std::optional<std::string> none;
    EXPECT_FALSE(PlatformEncodings::isNonEmptyPlatformString(none));
    std::optional<std::string> empty = "";
    EXPECT_FALSE(PlatformEncodings::isNonEmptyPlatformString(empty));
    EXPECT_FALSE(empty.has_value()) << "an empty text is let go";
    std::optional<std::string> text = "x";
    EXPECT_TRUE(PlatformEncodings::isNonEmptyPlatformString(text));
    EXPECT_EQ(text, "x");
}

} // namespace
} // namespace vyr
