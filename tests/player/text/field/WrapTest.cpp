// Wrapping paragraphs into lines: words kept whole where they fit and cut
// where none does, spaces left on the upper line, hard breaks with and
// without word wrap, the rules before version 8 and of version 6 editing,
// and characters outside the basic plane kept whole on every path.

#include <gtest/gtest.h>

#include "FieldTestSupport.h"

namespace coreplayer::test {
namespace {

const std::u16string kFace = u"\U0001F600";

// Glyph 'a' a whole em (240 twips) and the two halves of a surrogate pair a
// quarter em each (60), in a font without a language, whose breaks are
// only after spaces and hyphens.
std::string pairFont()
{
    return "font 1 version 3 name \"P\" language 0 wide_codes layout ascent 16384 descent 4096\n"
           "  glyph 97 advance 20480\n  glyph 55357 advance 5120\n  glyph 56832 advance 5120\nend\n";
}

struct WrapCase {
    const char* name;
    int32_t version;
    int32_t width;
    const char* options;
    std::u16string text;
    std::string lines;
};

class WrapTest : public FieldFixture, public testing::WithParamInterface<WrapCase> {};

TEST_P(WrapTest, ParagraphsWrapIntoLines)
{
    const WrapCase& c = GetParam();
    RichEditField& field = placedField(monoFont() + "edit_text 2 bounds 0 " + std::to_string(c.width)
                                           + " 0 2000 font 1 height 240 outlines multiline " + c.options,
                                       c.version);
    setText(field, c.text);
    EXPECT_EQ(linesOf(field), c.lines);
    int64_t total = 0;
    for (int32_t i = 0; i < field.lineCount(); ++i)
        total += field.line(i).charCount();
    EXPECT_EQ(total, field.textLength());
    EXPECT_EQ(field.textLength(), int64_t(c.text.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Paragraphs, WrapTest,
    testing::Values(
        WrapCase{"WordsStayWhole", 10, 1200, "word_wrap", u"aaaa bbbb cccc", "aaaa bbbb |cccc"},
        WrapCase{"SpacesStayOnTheUpperLine", 10, 600, "word_wrap", u"aaaa    bbbb", "aaaa    |bbbb"},
        WrapCase{"ALongWordIsCut", 9, 1200, "word_wrap", u"abcdefghijklmno", "abcdefghij|klmno"},
        WrapCase{"ALongWordIsCutAtTheEstimateIn8", 8, 1200, "word_wrap", u"abcdefghijklmno", "abcdefghij|klmno"},
        WrapCase{"ALongWordAfterAShortOne", 10, 600, "word_wrap", u"ab cdefghijk", "ab |cdefg|hijk"},
        WrapCase{"HyphensBreakAfter", 10, 700, "word_wrap", u"aaa-bbbbb", "aaa-|bbbbb"},
        WrapCase{"NoWordWrapSplitsAtLineEnds", 10, 600, "", u"abcdefgh\rcd\nef", "abcdefgh\\r|cd\\n|ef"},
        WrapCase{"AFinalLineFeedGetsAnEmptyLine", 10, 600, "word_wrap", u"ab\n", "ab\\n|"},
        WrapCase{"LegacyWordsStayWhole", 7, 1200, "word_wrap", u"aaaa bbbb cccc", "aaaa bbbb |cccc"},
        WrapCase{"LegacyLongWord", 7, 600, "word_wrap", u"abcdefgh", "abcde|fgh"},
        WrapCase{"LegacyHardBreaks", 6, 1200, "word_wrap", u"ab\rcd", "ab\\r|cd"}),
    [](const testing::TestParamInfo<WrapCase>& info) { return info.param.name; });

TEST_F(FieldFixture, ShorteningALinePullsUpTheRestOfItsParagraph)
{
    RichEditField& field = placedField(monoFont() + "edit_text 2 bounds 0 600 0 2000 font 1 height 240 outlines multiline word_wrap", 10);
    setText(field, u"aaaa bbbb cc\rdd");
    ASSERT_EQ(linesOf(field), "aaaa |bbbb |cc\\r|dd");
    field.line(0).removeChars(0, 5);
    field.reflow(0, 0);
    EXPECT_EQ(linesOf(field), "bbbb |cc\\r|dd");
}

TEST_F(FieldFixture, AnEmptyLayoutRectangleDoesNotWrap)
{
    RichEditField& field = placedField(monoFont() + "edit_text 2 bounds 0 600 0 2000 font 1 height 240 outlines multiline word_wrap", 10);
    field.setLayoutRect(SRECT());
    setText(field, u"aaaa bbbb cccc");
    EXPECT_EQ(linesOf(field), "aaaa bbbb cccc");
}

// Every path that cuts a line between cells moves a surrogate pair as one:
// the drop of single cells, the fill cell by cell, the legacy wrap and the
// editing reflow of version 6.
TEST_F(FieldFixture, APairOfSurrogatesMovesAsOne)
{
    struct Case {
        const char* name;
        int32_t version;
        int32_t width;
        std::u16string text;
        std::string lines;
    };
    const Case cases[] = {
        {"dropping cells", 10, 560, u"aa" + kFace + kFace + kFace, "aa|??????"},
        {"filling cells", 10, 330, u"a" + kFace + u"aa", "a|??|a|a"},
        {"filling cells with room for the pair", 10, 400, u"a" + kFace + u"aa", "a??|a|a"},
        {"legacy wrap", 7, 330, u"a" + kFace + u"aa", "a|??|a|a"},
    };
    for (const Case& c : cases) {
        RichEditField& field = placedField(pairFont() + "edit_text 2 bounds 0 " + std::to_string(c.width)
                                               + " 0 2000 font 1 height 240 outlines multiline word_wrap",
                                           c.version);
        setText(field, c.text);
        EXPECT_EQ(linesOf(field), c.lines) << c.name;
    }
}

TEST_F(FieldFixture, Version6EditingCutsAWordAtTheLastCellThatFits)
{
    struct Case {
        const char* definitions;
        int32_t width;
        std::u16string text;
        std::string lines;
    };
    const std::string mono = monoFont();
    const std::string pairs = pairFont();
    const Case cases[] = {
        {mono.c_str(), 600, u"abcdefgh", "abcd|efgh"},
        {mono.c_str(), 100, u"ab", "ab"},
        {mono.c_str(), 100, u"a", "a"},
        {mono.c_str(), 1200, u"aaaa bbbb cccc", "aaaa bbbb| cccc"},
        {pairs.c_str(), 330, u"a" + kFace + u"a", "a|??|a"},
    };
    for (const Case& c : cases) {
        RichEditField& field = placedField(std::string(c.definitions) + "edit_text 2 bounds 0 " + std::to_string(c.width)
                                               + " 0 2000 font 1 height 240 outlines multiline word_wrap",
                                           6);
        putText(field, c.text);
        field.reflowLegacy(0);
        EXPECT_EQ(linesOf(field), c.lines) << c.width;
    }
}

} // namespace
} // namespace coreplayer::test
