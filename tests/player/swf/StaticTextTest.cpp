// Static text read back from a movie: the font tags entering the dictionary,
// the codes each kind of font gives its glyphs, the lines the records' y
// offsets make, the glyph walk's matrices, and the records or fonts that
// leave no text.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/FontTags.h"
#include "player/swf/TagTestSupport.h"

namespace coreplayer::test {
namespace {

// A DefineFont2 of three empty glyphs with the codes of 'H', 'i' and '!'.
constexpr const char* kLatinFont = "font 1 version 2 name \"Plain\"\n  glyph 72\n  glyph 105\n  glyph 33\nend\n";

// "Hi" on a first line, "!H" on a line below it, in the font 1 of a movie.
constexpr const char* kTwoLines = "text 2 bounds 0 2000 0 800 matrix translate 3px 4px\n"
                                  "  record font 1 height 240 x 0 y 12px glyphs 0 100 1 120\n"
                                  "  record y 30px glyphs 2 100 0 100\n"
                                  "end\n";

// Makes text readable in a failure message: ASCII stays as it is and any other UTF-16 unit becomes
// its hex code, so U+3042 prints as <3042>. A surrogate pair would print as two codes. The longest
// form, six characters and the terminator, fits in hex.
std::string utf8Of(const std::u16string& text)
{
    std::string out;
    for (const char16_t unit : text) {
        if (unit < 0x80) {
            out += char(unit);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%04X>", unsigned(unit));
            out += hex;
        }
    }
    return out;
}

// Plays one-frame movies and reads the text of the placed node. The display list is made after the
// base SetUp because it needs the player.
class StaticTextTest : public TagFixture {
protected:
    void SetUp() override
    {
        TagFixture::SetUp();
        list = hold(DisplayList::create(player));
    }

    // The static text placed at depth 1 of a movie of the version with the
    // definitions.
    const SObject* placedText(const std::string& definitions, int32_t version = 10)
    {
        // The definitions have to give the text the id 2, since that is the character placed. It
        // is the only thing on the frame, so the movie's first child is the text.
        ScriptPlayer* movie = startOn(list,
                                      "movie version " + std::to_string(version) + "\n" + definitions
                                          + "place 2 depth 1\nframe\n",
                                      false);
        const SObject* node = movie->displayNode() ? movie->displayNode()->firstChild() : nullptr;
        // ASSERT cannot be used in a function that returns a value, so a missing node is recorded
        // here and still returned; textOf accepts null.
        EXPECT_NE(node, nullptr);
        return node;
    }

    // The text, or "(none)" when the node gives none.
    std::string textOf(const SObject* node, int32_t from = 0, int32_t to = 0x7fffffff,
                       const char16_t* separator = u"|", bool* breaks = nullptr)
    {
        std::u16string text;
        // A failed call that left characters behind prints differently from a clean "(none)", so a
        // case expecting no text also fails on partial output.
        if (!node || !node->getStaticText(from, to, separator, text, breaks))
            return text.empty() ? "(none)" : "(none, yet " + utf8Of(text) + ")";
        return utf8Of(text);
    }

    DisplayList* list = nullptr;
};

TEST_F(StaticTextTest, EachKindOfFontGivesItsGlyphsTheirCodes)
{
    struct Case {
        const char* what;
        std::string font;
        const char* glyphs;
        std::string expected;
    };
    // The glyph list holds pairs of glyph index and advance: "1 0 0 0 1 0" is glyphs 1, 0, 1,
    // which with the codes "ab" reads "bab". Were the language byte taken for part of the code
    // table, both codes of the second case would be wrong. In the shift-JIS case 0x82A0 must be
    // converted to U+3042, while 0x41 stays a single-byte A.
    const Case cases[] = {
        {"DefineFont through its DefineFontInfo", "font 1 version 1\n  glyph 0\n  glyph 0\nend\nfont_info 1 codes \"ab\"\n",
         "1 0 0 0 1 0", "bab"},
        {"DefineFontInfo2's language byte is stepped over",
         "font 1 version 1\n  glyph 0\n  glyph 0\nend\nfont_info 1 version 2 language 1 codes 0x263A 0x41\n",
         "1 0 0 0", "A<263A>"},
        {"DefineFont2 with 8-bit codes", kLatinFont, "0 0 1 0 2 0", "Hi!"},
        {"DefineFont3 with wide codes", "font 1 version 3 wide_codes\n  glyph 0x3042\n  glyph 0x20AC\nend\n", "1 0 0 0",
         "<20AC><3042>"},
        {"shift-JIS codes, one byte and two", "font 1 version 2 shift_jis wide_codes\n  glyph 0x82A0\n  glyph 0x41\nend\n",
         "0 0 1 0 0 0", "<3042>A<3042>"},
    };
    for (const Case& c : cases) {
        const SObject* node = placedText(c.font + "text 2\n  record font 1 height 240 glyphs " + c.glyphs + "\nend\n");
        EXPECT_EQ(textOf(node), c.expected) << c.what;
        EXPECT_FALSE(player->life().aborting) << c.what;
    }
}

TEST_F(StaticTextTest, ALowerRecordStartsALineOnlyWhenASeparatorIsGiven)
{
    const SObject* node = placedText(std::string(kLatinFont) + kTwoLines);
    // breaks starts with the opposite of the expected value in both calls, so it passes only if
    // getStaticText writes it in each case.
    bool breaks = false;
    // The second record lies 30px - 12px = 360 twips lower, more than its height of 240, so it
    // starts a line. Without a separator the same records run together and breaks reports false.
    EXPECT_EQ(textOf(node, 0, 0x7fffffff, u"\n", &breaks), "Hi\n!H");
    EXPECT_TRUE(breaks);
    breaks = true;
    EXPECT_EQ(textOf(node, 0, 0x7fffffff, nullptr, &breaks), "Hi!H");
    EXPECT_FALSE(breaks);

    struct Range {
        int32_t from, to;
        const char* expected;
    };
    // The characters are H, i, !, H at 0 to 3, and the separator takes no index. The end is
    // included, so 1 to 2 gives "i|!", and a range starting on the second line gets no separator
    // in front. A start outside the text moves to the nearest character, and an end before the
    // start counts as the start: 5 to 1 becomes 3 to 3, "H".
    const Range ranges[] = {
        {1, 2, "i|!"},  {2, 3, "!H"},        {0, 1, "Hi"},        {3, 99, "H"},
        {5, 1, "H"},    {-4, 0, "H"},        {2, 2, "!"},
    };
    for (const Range& r : ranges)
        EXPECT_EQ(textOf(node, r.from, r.to), r.expected) << r.from << ".." << r.to;

    // A record no lower than its height below the one before goes on the
    // same line.
    const SObject* close = placedText(std::string(kLatinFont)
                                      + "text 2\n  record font 1 height 240 y 12px glyphs 0 100\n"
                                        "  record y 24px glyphs 1 100\nend\n");
    // Here the drop is 24px - 12px = 240 twips, exactly the height, so the comparison has to be
    // strict.
    EXPECT_EQ(textOf(close), "Hi");
}

TEST_F(StaticTextTest, RecordsThatNameNoReadableFontOrCodeLeaveNoText)
{
    struct Case {
        const char* what;
        std::string definitions;
        bool aborts;
    };
    // In the case of the glyph past the table, glyph 0 is a readable H and only glyph 3 is out of
    // range, yet the result is a plain "(none)". One unreadable glyph therefore drops the whole
    // text, including what came before it.
    const Case cases[] = {
        {"a font id nothing defines", "text 2\n  record font 9 height 240 glyphs 0 0\nend\n", false},
        {"a shape where the font should be",
         "shape 1 bounds 0 20 0 20\n  fill solid #ff0000\n  move 0 0\n  fill0 1\n  to 20 0\n  to 20 20\n  to 0 0\nend\n"
         "text 2\n  record font 1 height 240 glyphs 0 0\nend\n",
         false},
        {"a glyph past the code table", std::string(kLatinFont) + "text 2\n  record font 1 height 240 glyphs 0 0 3 0\nend\n",
         false},
        {"a DefineFont without its info", "font 1 version 1\n  glyph 0\nend\ntext 2\n  record font 1 height 240 glyphs 0 0\nend\n",
         false},
        {"an empty text", "text 2\nend\n", false},
    };
    for (const Case& c : cases) {
        const SObject* node = placedText(c.definitions);
        EXPECT_EQ(textOf(node), "(none)") << c.what;
        // Text that cannot be read only yields nothing; the player must keep running.
        EXPECT_EQ(player->life().aborting, c.aborts) << c.what;
    }
}

TEST_F(StaticTextTest, FontTagsEnterTheDictionaryAndKeepTheirFirstInfo)
{
    ScriptPlayer* movie = arrive("movie version 10\n" + std::string(kLatinFont)
                                 + "font 3 version 1\n  glyph 0\nend\nfont_info 3 codes \"x\"\n"
                                   "font_info 3 version 2 codes \"y\"\nframe\n");
    ASSERT_EQ(dispatchAll(*movie), TagDispatcher::kEnded);
    const SCharacter* latin = movie->findCharacter(1);
    ASSERT_NE(latin, nullptr);
    EXPECT_EQ(latin->kind, SCharacter::kFont);
    EXPECT_EQ(latin->font.glyphCount, 3);
    const uint32_t codes = FontTags::codeTableOffset(*latin);
    // Makes sure that the three one-byte codes lie inside the tag's data before the next line
    // builds a string from them.
    ASSERT_LE(codes + 3, uint32_t(latin->dataLength));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(latin->data) + codes, 3), "Hi!");
    const SCharacter* info = movie->findCharacter(3);
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->font.infoData, nullptr);
    // The codes end the info data and the font has one glyph, so the last byte is its code. The
    // second info's 'y' must not replace it.
    EXPECT_EQ(info->font.infoData[info->font.infoDataLength - 1], 'x') << "the first info's codes stay";
    // 62 is the tag code of DefineFontInfo2. The second info is ignored for its codes but still
    // changes this field, so the two fields come from different tags.
    EXPECT_EQ(info->font.infoTagCode, 62) << "the form follows the last";
}

// Ten bytes hold at most the id (2), the flags, the language, the name length and the five letters
// of the name, so the offset table lies past the declared end. Unlike unreadable text, this stops
// the player.
TEST_F(StaticTextTest, AGlyphOffsetTablePastItsTagAbortsThePlayer)
{
    ScriptPlayer* movie = arrive("movie version 10\nfont 1 version 2 name \"Short\" tag_length 10\n  glyph 65\nend\n"
                                 "frame\n");
    dispatchAll(*movie);
    EXPECT_TRUE(player->life().aborting);
}

TEST_F(StaticTextTest, TheGlyphWalkPlacesEachGlyphByItsHeightOffsetsAndAdvances)
{
    const SObject* node = placedText(std::string(kLatinFont) + "font 3 version 3 wide_codes\n  glyph 0x41\nend\n"
                                     + "text 2 matrix translate 3px 4px\n"
                                       "  record font 1 height 512 x 10 y 20 glyphs 0 100 1 120\n"
                                       "  record y 800 glyphs 2 7\n"
                                       "  record font 3 height 2560 x 0 glyphs 0 5\n"
                                       "end\n");
    // The node is dereferenced below, so the test must end here if it is missing.
    ASSERT_NE(node, nullptr);
    std::vector<std::string> seen;
    MATRIX outer;
    MATRIX::setTranslation(1000, 0, outer, player);
    // Each entry holds the glyph's number in the whole text, its index in the record, its index in
    // the font, the scale and the position. The number runs on across records, while the index in
    // the record starts again at 0.
    const bool whole = node->forEachStaticGlyph(&outer, [&](const SObject::StaticGlyph& glyph) {
        seen.push_back(std::to_string(glyph.glyphNumber) + ":" + std::to_string(glyph.indexInRun) + " #"
                       + std::to_string(glyph.glyphIndex) + " a=" + std::to_string(MATRIX::getA(glyph.matrix))
                       + " at " + std::to_string(glyph.matrix.tx) + "," + std::to_string(glyph.matrix.ty));
        return true;
    });
    EXPECT_TRUE(whole);
    // The origin is 1000 + 60, 80 twips, and x 10, y 20 move it to 1070,100. Advances of 100 and
    // 120 lead to 1170 and 1290, and the second record keeps that x because it sets only y: 80 +
    // 800 = 880. The third sets x back to 0 and keeps y. The scale is 512 / 1024 = 0.5 for font 1,
    // but 2560 / 20480 = 0.125 for the DefineFont3 font, whose em square is 20 times finer.
    const std::vector<std::string> expected = {
        "0:0 #0 a=0.500000 at 1070,100",  "1:1 #1 a=0.500000 at 1170,100", "2:0 #2 a=0.500000 at 1290,880",
        "3:0 #0 a=0.125000 at 1060,880",
    };
    EXPECT_EQ(seen, expected);

    int32_t visited = 0;
    // The visitor accepts the first of four glyphs and refuses the second, so the count stays at
    // 2. No outer matrix is needed here.
    EXPECT_FALSE(node->forEachStaticGlyph(nullptr, [&](const SObject::StaticGlyph&) { return ++visited < 2; }));
    EXPECT_EQ(visited, 2) << "a visitor's false ends the walk";

    const SObject* broken = placedText("text 2\n  record font 9 height 240 glyphs 0 0\nend\n");
    // A missing font also gives false, even though this visitor never refuses, so false alone does
    // not tell a stopped walk from an unreadable text.
    EXPECT_FALSE(broken->forEachStaticGlyph(nullptr, [](const SObject::StaticGlyph&) { return true; }));
}

} // namespace
} // namespace coreplayer::test
