/*
 * Checks the player's UTF-16 string bodies, the handles and buffer built around them, and the file
 * path string that converts between UTF-8 and UTF-16. Bodies are made on the fixture's collector,
 * either legacy or Unicode, and that flag decides how they compare, how they index past the end
 * and which bytes they give back. Several checks compare body pointers instead of text, because
 * sharing a body, the player's empty string or an interned form is part of the contract. The path
 * tests need no player and run without the fixture.
 */
#include "PlayerFixture.h"

#include <cmath>
#include <string>

#include "player/core/util/StringRep16.h"
#include "player/core/util/Utf16Buffer.h"
#include "player/core/util/ZephylFileString.h"
#include "player/core/util/ZephylString16.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

// Reading `chars()` flattens a lazily joined body, so a check that a body is not yet flat has to
// come before this call.
std::u16string unitsOf(StringRep16* body)
{
    return std::u16string(body->chars(), body->length());
}

class Utf16StringsTest : public PlayerFixture {
protected:
    // The length is taken up to the terminator, so a literal with a zero unit inside would be cut
    // there.
    StringRep16* body(const char16_t* units, bool legacy = false)
    {
        return StringRep16::create(gc, units, uint32_t(std::char_traits<char16_t>::length(units)), legacy);
    }
};

// The checks compare pointers: joining with an empty side copies nothing, and both handles end up
// on the same body.
TEST_F(Utf16StringsTest, ConcatenationWithAnEmptySideKeepsTheOtherBody)
{
    ZephylString16 empty = ZephylString16::fromPlayerEmpty(*player);
    ZephylString16 text = ZephylString16::fromCString(*player, "text", 6);
    empty.concat(*player, text);
    EXPECT_EQ(empty.body(), text.body());
    text.concat(*player, ZephylString16::fromPlayerEmpty(*player));
    EXPECT_EQ(text.body(), empty.body());
}

// Three joins onto "ab" give 2 + 2 + 2 + 1 = 7 units, still held as a chain. `unitsOf` then asks
// for the characters, and the same body reports itself flat afterwards.
TEST_F(Utf16StringsTest, ConcatenationFlattensLazilyOverAThreeDeepChain)
{
    ZephylString16 text = ZephylString16::fromCString(*player, "ab", 6);
    for (const char* part : {"cd", "ef", "g"})
        text.concat(*player, ZephylString16::fromCString(*player, part, 6));
    StringRep16* whole = text.body();
    EXPECT_FALSE(whole->isFlat());
    EXPECT_EQ(whole->length(), 7u);
    EXPECT_EQ(unitsOf(whole), u"abcdefg");
    EXPECT_TRUE(whole->isFlat());
    EXPECT_TRUE(text.equals(ZephylString16::fromCString(*player, "abcdefg", 6)));
}

TEST_F(Utf16StringsTest, LegacyAndUnicodeTextsCompareOnlyInAscii)
{
    // The same unit E9 differs between a legacy and a Unicode body, while plain ASCII compares
    // equal across the two.
    EXPECT_NE(StringRep16::compare(body(u"\u00e9", true), body(u"\u00e9", false)), 0);
    EXPECT_EQ(StringRep16::compare(body(u"abc", true), body(u"abc", false)), 0);
    EXPECT_LT(StringRep16::compare(body(u"abc"), body(u"abd")), 0);
    EXPECT_EQ(StringRep16::compare(body(u"x"), nullptr), 1);
    // An empty body sorts after a non-empty one, the reverse of the usual order, and swapping the
    // arguments swaps the sign.
    EXPECT_EQ(StringRep16::compare(player->emptyString(), body(u"x")), 1);
    EXPECT_EQ(StringRep16::compare(body(u"x"), player->emptyString()), -1);
}

TEST_F(Utf16StringsTest, CharCodesAtTheEnd)
{
    // Index 2 is one past the end of "ab": a legacy body answers 0 there and a Unicode body NaN. A
    // negative index gives NaN even for legacy text.
    EXPECT_EQ(body(u"ab", true)->charCodeAt(2), 0);
    EXPECT_TRUE(std::isnan(body(u"ab", false)->charCodeAt(2)));
    EXPECT_TRUE(std::isnan(body(u"ab", true)->charCodeAt(-1)));
    EXPECT_EQ(body(u"ab")->charCodeAt(1), 'b');
}

// In "a/" the slash is the last unit and is not found. The answer counts from the start offset,
// not from the beginning: in "//a/b" searched from 2 the slash sits at index 3, so the result is 3
// - 2 = 1.
TEST_F(Utf16StringsTest, IndexOfNeverMatchesTheLastUnit)
{
    EXPECT_EQ(body(u"a/")->indexOf('/', 0), -1);
    EXPECT_EQ(body(u"a/b")->indexOf('/', 0), 1);
    EXPECT_EQ(body(u"//a/b")->indexOf('/', 2), 1);
}

TEST_F(Utf16StringsTest, SubstringsAndPrefixes)
{
    StringRep16* text = body(u"hello");
    EXPECT_EQ(unitsOf(text->substring(*player, 1, 3)), u"el");
    // An end of -1 means up to the end of the text. Other ends are exclusive, so (1, 3) takes
    // units 1 and 2.
    EXPECT_EQ(unitsOf(text->substring(*player, 2, -1)), u"llo");
    // An empty range returns the player's own empty body, which lets callers test for it by
    // pointer.
    EXPECT_EQ(text->substring(*player, 2, 2), player->emptyString());
    EXPECT_EQ(text->substring(*player, 5, -1), player->emptyString());
    EXPECT_TRUE(text->substringEquals(1, 3, body(u"el")));
    EXPECT_FALSE(text->substringEquals(1, 3, body(u"elx")));
    EXPECT_TRUE(text->substringEquals(2, 2, player->emptyString()));
    EXPECT_TRUE(text->startsWithAscii("hel"));
    EXPECT_TRUE(text->startsWithAscii("hello world")) << "a shorter body answers true";
    EXPECT_FALSE(text->startsWithAscii("help"));
}

TEST_F(Utf16StringsTest, CaseCopiesAndTheCanonicalLowerForm)
{
    EXPECT_EQ(unitsOf(body(u"MiX\u00c9")->toLowerCopy(*player)), u"mix\u00e9");
    EXPECT_EQ(unitsOf(body(u"mix\u00e9")->toUpperCopy(*player)), u"MIX\u00c9");
    StringRep16* lower = body(u"name");
    // A body that is already lower case is returned itself, without a copy.
    EXPECT_EQ(lower->canonicalLower(*player), lower);
    StringRep16* mixed = body(u"NaMe");
    StringRep16* canonical = mixed->canonicalLower(*player);
    EXPECT_EQ(unitsOf(canonical), u"name");
    EXPECT_TRUE(canonical->isInterned());
    EXPECT_EQ(canonical->canonical(), canonical);
    // Another spelling of the same name reaches the same interned body, so names that differ only
    // in case can be compared by pointer.
    EXPECT_EQ(body(u"NAME")->canonicalLower(*player), canonical);
}

TEST_F(Utf16StringsTest, Utf8FormsAndLegacyBytes)
{
    // The copy belongs to the caller and goes back through `TVgc::systemFree`. An empty body gives
    // null instead of an empty copy.
    char* modern = body(u"caf\u00e9")->toUtf8Copy();
    EXPECT_STREQ(modern, "caf\xC3\xA9");
    // The last argument chooses how the bytes are read: 5 makes a legacy body that keeps the byte
    // E9, while 6 decodes UTF-8.
    char* legacy = ZephylString16::fromCString(*player, "caf\xE9", 5).body()->toUtf8Copy();
    EXPECT_STREQ(legacy, "caf\xE9") << "legacy text gives its bytes back";
    EXPECT_EQ(player->emptyString()->toUtf8Copy(), nullptr);
    TVgc::systemFree(modern);
    TVgc::systemFree(legacy);
    // C3 announces a second byte that never comes, so it is dropped and "a" remains.
    EXPECT_EQ(unitsOf(ZephylString16::fromCString(*player, "a\xC3", 6).body()), u"a");
    // Five units are offered, but the text ends at the zero unit after "ab".
    EXPECT_EQ(unitsOf(ZephylString16::fromUnits(*player, u"ab\0cd", 5, 6).body()), u"ab");
    const std::string longText(300, 'z');
    EXPECT_EQ(ZephylString16::fromCString(*player, longText.c_str(), 6).body()->length(), 300u);
}

// Trace: length 1 stays below 2; the second unit would reach 2, so the capacity becomes 4. Two
// more units would reach 4, so it becomes 2 + 2 * 4 = 10. The last two make the length 6, which
// fits.
TEST_F(Utf16StringsTest, Utf16BufferGrowsByItsRules)
{
    Utf16Buffer buffer(2);
    buffer.appendUnit('a');
    EXPECT_EQ(buffer.capacity(), 2u);
    buffer.appendUnit('b');
    EXPECT_EQ(buffer.capacity(), 4u) << "doubles when the length would reach the capacity";
    buffer.appendUnits(u"cd", 2);
    EXPECT_EQ(buffer.capacity(), 10u) << "the count plus twice the capacity";
    buffer.appendRep(body(u"ef"));
    EXPECT_EQ(std::u16string(buffer.data(), buffer.length()), u"abcdef");
}

struct PathCase {
    const char* path;
    const char* component;
    const char* joined;
};

TEST(ZephylFileString, JoinsComponentsWithOneSlash)
{
    // A slash already at the end is not doubled. An empty path still gets one, so its result
    // starts at the root.
    const PathCase cases[] = {{"dir", "file", "dir/file"}, {"dir/", "file", "dir/file"}, {"", "file", "/file"}};
    for (const PathCase& c : cases) {
        ZephylFileString path(c.path);
        path.appendComponent(c.component);
        EXPECT_STREQ(path.utf8(), c.joined) << c.path;
    }
}

TEST(ZephylFileString, SplitsTheLastComponent)
{
    ZephylFileString path("a/b/");
    // Starts with text in it so that the empty component expected below shows it was overwritten.
    ZephylFileString last("x");
    EXPECT_TRUE(path.splitLastComponent(&last));
    EXPECT_STREQ(path.utf8(), "a/b");
    EXPECT_STREQ(last.utf8(), "");
    // The slash goes with the split, so a file directly under the root leaves an empty path, not
    // "/".
    ZephylFileString rooted("/c");
    EXPECT_TRUE(rooted.splitLastComponent(&last));
    EXPECT_TRUE(rooted.isEmpty());
    EXPECT_STREQ(last.utf8(), "c");
    // Without a slash there is nothing to split: the answer is false and the path stays whole, yet
    // `last` has still been overwritten.
    ZephylFileString plain("name");
    EXPECT_FALSE(plain.splitLastComponent(&last));
    EXPECT_STREQ(plain.utf8(), "name");
    EXPECT_STREQ(last.utf8(), "name") << "out receives the whole path first";
}

TEST(ZephylFileString, FormsAreBuiltOnDemand)
{
    ZephylFileString path("dir/caf\xC3\xA9");
    EXPECT_EQ(std::u16string(path.utf16()), u"dir/caf\u00e9");
    EXPECT_STREQ(path.native(), "dir/caf\xC3\xA9") << "the system code page is UTF-8 here";
    ZephylFileString copy(path);
    EXPECT_TRUE(copy.equals(path));
    ZephylFileString fromUnits;
    fromUnits.assignUtf16(u"x/\u00e9");
    EXPECT_STREQ(fromUnits.utf8(), "x/\xC3\xA9");
    EXPECT_TRUE(ZephylFileString().isEmpty());
    EXPECT_FALSE(path.ensureTrailingChar(0));
}

TEST(ZephylFileString, MalformedUtf8HasNoUtf16Form)
{
    // In turn: an overlong form of the slash, a continuation byte with no lead, and an encoded
    // surrogate half. A lenient decoder would turn the first into a real slash and so add a path
    // component. The whole conversion yields null, with no partial text.
    for (const char* text : {"dir/\xC0\xAF..", "a\x80", "\xED\xA0\x80"}) {
        ZephylFileString path(text);
        EXPECT_EQ(path.utf16(), nullptr) << text;
    }
}

} // namespace
} // namespace coreplayer
