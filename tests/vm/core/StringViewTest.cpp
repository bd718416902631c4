/*
 * Turns strings into terminated UTF-8 or UTF-16 text and maps unit indices to UTF-8 byte offsets
 * and back. StringUtf8View and StringUtf16View offer the text with its length, and a null string
 * reads as empty text. StringIndexedUtf8View does the mapping, in which a surrogate pair counts as
 * two units but four bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "StringFixture.h"
#include "vm/core/StringIndexedUtf8View.h"
#include "vm/core/StringUtf16View.h"
#include "vm/core/StringUtf8View.h"

namespace razuvez {
namespace {

using StringViewTest = StringFixture;

// Built from the reported length, not the terminator, so a wrong length shows up as a difference.
std::string bytesOf(const StringUtf8View& view)
{
    return std::string(view.c_str(), size_t(view.length()));
}

TEST_F(StringViewTest, Utf8CopiesOfEveryWidth)
{
    struct Case {
        const char* name;
        std::u16string units;
        std::string utf8;
    };
    // A surrogate pair becomes one four-byte sequence. A surrogate without its partner becomes
    // U+FFFD, the bytes EF BF BD, so the output remains valid UTF-8.
    const Case cases[] = {
        {"ascii", u"plain", "plain"},
        {"latin-1", u"caf\u00e9\u00ff", "caf\xC3\xA9\xC3\xBF"},
        {"two and three bytes", u"\u0100\u20ac", "\xC4\x80\xE2\x82\xAC"},
        {"pair", u"\xd83d\xde00", "\xF0\x9F\x98\x80"},
        {"lone high surrogate", u"a\xd800" u"b", "a\xEF\xBF\xBD" "b"},
        {"lone low surrogate", u"\xdc00", "\xEF\xBF\xBD"},
        {"high surrogate at the end", u"\xd83d", "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        String* s = String::createUtf16(gc, c.units.data(), int32_t(c.units.size()));
        StringUtf8View view(s);
        EXPECT_EQ(bytesOf(view), c.utf8);
        EXPECT_EQ(view.c_str()[view.length()], '\0');
    }
}

TEST_F(StringViewTest, AnAsciiFindingIsCachedOnTheString)
{
    String* s = narrow("ascii only");
    // Without this, the last check could pass on a flag that was set before the view was made.
    ASSERT_FALSE(s->isKnownAscii());
    StringUtf8View view(s);
    EXPECT_EQ(bytesOf(view), "ascii only");
    EXPECT_TRUE(s->isKnownAscii());
}

TEST_F(StringViewTest, NullAndEmptyGiveTheSharedEmptyText)
{
    StringUtf8View none(nullptr);
    StringUtf8View empty(core->emptyString());
    EXPECT_EQ(none.length(), 0);
    EXPECT_EQ(none.c_str(), empty.c_str());
    StringUtf16View wideNone(nullptr);
    EXPECT_EQ(wideNone.length(), 0);
    EXPECT_EQ(wideNone.c_str()[0], u'\0');
}

TEST_F(StringViewTest, Utf16CopiesWidenNarrowStrings)
{
    StringUtf16View fromNarrow(narrow("x\xE9"));
    EXPECT_EQ(std::u16string(fromNarrow.c_str(), size_t(fromNarrow.length())), u"x\u00e9");
    EXPECT_EQ(fromNarrow.c_str()[2], u'\0');
    // The narrow "-\xE9" gets a unit above 0xFF appended, so the view reads a string joined from
    // both widths.
    StringUtf16View fromWide(narrow("--\xE9\xE9")->substring(1, 3)->append(wide(u"\u0100")));
    EXPECT_EQ(std::u16string(fromWide.c_str(), size_t(fromWide.length())), u"-\u00e9\u0100");
}

TEST_F(StringViewTest, IndexedViewMapsUnitsToBytesAndBack)
{
    // a, e acute (2 bytes), euro (3), a supplementary pair (4 bytes, 2 units), z
    String* s = wide(u"a\u00e9\u20ac\xd83d\xde00z");
    StringIndexedUtf8View view(s);
    struct Case {
        int32_t index;
        int32_t offset;
    };
    // Offsets add up the bytes before each index: 1, then 1 + 2 = 3, 3 + 3 = 6 and 6 + 4 = 10.
    // Index 4 is left out because it falls inside the pair, and offset 10 maps back to 5.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 6}, {5, 10}, {6, 11}};
    for (const Case& c : cases)
        EXPECT_EQ(view.byteOffsetOf(c.index), c.offset) << "index " << c.index;
    for (int i = 5; i >= 0; --i) {
        const Case& c = cases[i];
        EXPECT_EQ(view.indexOfByteOffset(c.offset), c.index) << "offset " << c.offset;
    }
    EXPECT_EQ(view.byteOffsetOf(4), 10) << "inside the pair: after it";
}

TEST_F(StringViewTest, IndexedViewOfAsciiTextIsTheIdentity)
{
    StringIndexedUtf8View view(narrow("plain text"));
    EXPECT_EQ(view.byteOffsetOf(7), 7);
    EXPECT_EQ(view.indexOfByteOffset(7), 7);
}

} // namespace
} // namespace razuvez
