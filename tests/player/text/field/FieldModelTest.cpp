// The text field's model: fields read from DefineEditText records, their
// lines and cells, the interned formats and the mapping of text indices to
// lines.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "FieldTestSupport.h"
#include "player/swf/FontTags.h"
#include "player/text/device/EDevice.h"
#include "vm/platform/PlatformOutput.h"
#include "player/text/field/EParaFormat.h"

namespace coreplayer::test {
namespace {

// One record and the state it must leave in the field. A null initialText means the record carries
// no text, which the test also expects to see as textNeverSet.
struct RecordCase {
    const char* name;
    std::string definitions;
    uint32_t flagsSet;
    int32_t align, leftMargin, rightMargin, indent, leading;
    int32_t maxChars;
    std::string variable;
    const char* initialText;
    uint32_t color;
    // A raw record is placed by a raw PlaceObject2 of character 2 at depth 1.
    bool raw = false;
};

class FieldRecordTest : public FieldFixture, public testing::WithParamInterface<RecordCase> {};

TEST_P(FieldRecordTest, ReadsTheRecordIntoANewField)
{
    const RecordCase& c = GetParam();
    RichEditField& field = placedField(c.definitions, 10, false, c.raw ? "tag 26 hex:0201000200" : "place 2 depth 1");
    // A record's text is shown once the field is placed.
    const int32_t shown = c.initialText ? int32_t(std::strlen(c.initialText)) : 0;
    EXPECT_EQ(field.lineCount(), 1);
    EXPECT_EQ(field.line(0).charCount(), shown);
    EXPECT_EQ(field.textLength(), shown);
    EXPECT_EQ(field.scrollV(), 0);
    EXPECT_EQ(field.selStart(), 0);
    EXPECT_EQ(field.selEnd(), 0);
    EXPECT_EQ(field.textNeverSet(), c.initialText == nullptr);
    // Only the listed bits are required; others may be set without failing the row.
    EXPECT_EQ(field.flags() & c.flagsSet, c.flagsSet);
    EXPECT_EQ(field.paraFormat.align, c.align);
    EXPECT_EQ(field.paraFormat.leftMargin, c.leftMargin);
    EXPECT_EQ(field.paraFormat.rightMargin, c.rightMargin);
    EXPECT_EQ(field.paraFormat.indent, c.indent);
    EXPECT_EQ(field.paraFormat.leading, c.leading);
    EXPECT_EQ(field.maxChars(), c.maxChars);
    EXPECT_EQ(field.variableName(), c.variable);
    if (field.variablePath().empty())
        EXPECT_EQ(field.initialText(), nullptr) << "a named field bound to no variable uses its record's text once";
    else
        EXPECT_NE(field.initialText(), nullptr) << "a bound field keeps its record's text for a missing variable";
    EXPECT_EQ(field.charFormat.font().modernName(), "Times New Roman");
    // No row here names a font, so the face and size are the defaults. Sizes are stored negated:
    // 240 twips is held as -240.
    EXPECT_EQ(field.charFormat.size, -240);
    EXPECT_EQ(field.charFormat.color, c.color);
}

// A layout block cut after the left margin: flags 0x2000, align 1, margin 20.
const std::string kCutLayout = "tag 37 hex:020000" "0020" "01" "1400";

// The last argument makes each row's name part of the test's name, so names must be unique and use
// only letters, digits and underscores. In the HTML row the layout's margins, indent and leading
// are taken but its alignment 2 is not, so align stays 0. The colour row shows the order change:
// #10203040 has its alpha last, and the stored 0x40102030 has it on top.
INSTANTIATE_TEST_SUITE_P(
    Records, FieldRecordTest,
    testing::Values(
        RecordCase{"Plain", "edit_text 2 bounds 0 100 0 20", 0, 0, 0, 0, 0, 0, 0, "", nullptr, 0xff000000},
        RecordCase{"BorderAddsBackground", "edit_text 2 bounds 0 100 0 20 border", RichEditField::kBorder | RichEditField::kBackground,
                   0, 0, 0, 0, 0, 0, "", nullptr, 0xff000000},
        RecordCase{"NegativeIndentAndLeadingStay", "edit_text 2 bounds 0 100 0 20 layout 1 20 30 -40 -50", RichEditField::kHasLayout, 1,
                   20, 30, -40, -50, 0, "", nullptr, 0xff000000},
        RecordCase{"HtmlLeavesTheAlignment", "edit_text 2 bounds 0 100 0 20 html layout 2 1 2 3 4", RichEditField::kHtml, 0, 1, 2, 3,
                   4, 0, "", nullptr, 0xff000000},
        RecordCase{"CutLayoutLeavesZeros", kCutLayout, RichEditField::kHasLayout, 1, 20, 0, 0, 0, 0, "", nullptr, 0xff000000, true},
        RecordCase{"LimitVariableAndText", "edit_text 2 bounds 0 100 0 20 max_length 12 variable \"v.w\" text \"hi\"",
                   RichEditField::kHasMaxLength | RichEditField::kHasText, 0, 0, 0, 0, 0, 12, "v.w", "hi", 0xff000000},
        RecordCase{"ColourWithoutFont", "edit_text 2 bounds 0 100 0 20 color #10203040", RichEditField::kHasTextColor, 0, 0, 0, 0, 0,
                   0, "", nullptr, 0x40102030}),
    [](const testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

// The length limit and the variable follow the class name and height in the record. Skipping too
// few or too many bytes would therefore spoil the 7 and the "x", which is why these two are
// checked.
TEST_F(FieldFixture, AFontClassIsSkippedWithItsHeightInScriptMovies)
{
    RichEditField& field = placedField("edit_text 2 bounds 0 100 0 20 font_class \"Fonts.Sans\" height 300 max_length 7 variable \"x\"",
                                       10, true);
    EXPECT_EQ(field.maxChars(), 7);
    EXPECT_EQ(field.variableName(), "x");
}

TEST_F(FieldFixture, TheRecordsFontNamesTheDefaultFormat)
{
    RichEditField& field = placedField(dejaVuFont(3, "ab") + "edit_text 2 bounds 0 100 0 20 font 1 height 360 color #ff0000", 10);
    EXPECT_EQ(field.charFormat.font().modernName(), "Sans");
    EXPECT_EQ(field.charFormat.size, -360);
    // A colour written without alpha is stored opaque, so #ff0000 becomes 0xffff0000.
    EXPECT_EQ(field.charFormat.color, 0xffff0000);
}

TEST_F(FieldFixture, EveryCharacterOfTheTestFontHasAGlyph)
{
    // The returned field is not needed. The call is made for lastNode, whose character leads to
    // the movie that holds font 1.
    placedField(dejaVuFont() + "edit_text 2 bounds 0 100 0 20 font 1 height 360", 10);
    ASSERT_TRUE(lastNode && lastNode->character());
    const SCharacter* font = lastNode->character()->movie->findCharacter(1);
    ASSERT_TRUE(font);
    const uint32_t table = FontTags::codeTableOffset(*font);
    // Looping over a std::string leaves out the literal's closing zero, which a loop over the bare
    // literal would look up as one more character.
    for (const char code : std::string("az AZ-.,!?09")) {
        SCOPED_TRACE(testing::Message() << "'" << code << "'");
        EXPECT_NE(EDevice::glyphIndexOf(*font, table, uint8_t(code)), EDevice::kNoGlyph);
    }
}

// With neither an owner nor a player to supply a version, the field must fall back to a fixed one,
// and it must already have its first line when constructed.
TEST_F(FieldFixture, AFieldWithoutOwnerOrPlayerFollowsTheNewestRules)
{
    RichEditField field(nullptr, ECharFormat());
    EXPECT_EQ(field.contentSwfVersion(), RichEditField::kNewestRules);
    EXPECT_EQ(field.lineCount(), 1);
}

// ---- Lines and cells ----------------------------------------------------------

class FieldLinesTest : public testing::Test {
protected:
    RichEditField field{nullptr, ECharFormat()};
};

// Each step adds the current capacity, held between 8 and 256. It therefore doubles from 8 to 512
// and then grows by 256 to 768. The field starts with one line, so 700 insertions make 701, which
// fit in 768.
TEST_F(FieldLinesTest, TheLineArrayGrowsByItsCapacityWithin8And256)
{
    std::vector<int32_t> capacities;
    for (int32_t i = 0; i < 700; ++i) {
        ASSERT_TRUE(field.insertLine(field.lineCount()));
        // Records a capacity when it differs from the last one seen, so the list holds the growth
        // steps and not 700 entries.
        if (capacities.empty() || capacities.back() != field.lineCapacity())
            capacities.push_back(field.lineCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{8, 16, 32, 64, 128, 256, 512, 768}));
}

// Offsets count UTF-16 units, so a surrogate pair takes up two of them.
struct OverwriteCase {
    std::u16string line;
    int32_t offset;
    std::u16string typed;
    std::u16string expected;
};

// In the third row one typed X replaces both units of the pair, and in the fourth a typed pair
// replaces the single a, so the line gets one unit longer. In the last row X replaces a, then Y
// meets the carriage return and is inserted before it. Past the end of a line the typed characters
// are simply appended, as in "ab" to "aXYZ".
TEST_F(FieldLinesTest, OverwriteReplacesCodePointsButNeverALineEnd)
{
    const std::u16string pair = u"\U0001F600";
    const OverwriteCase cases[] = {
        {u"abcd", 1, u"XY", u"aXYd"},
        {u"ab", 1, u"XYZ", u"aXYZ"},
        {u"a" + pair + u"b", 1, u"X", u"aXb"},
        {u"abc", 0, pair, pair + u"bc"},
        {u"ab\r", 2, u"X", u"abX\r"},
        {u"a\rb", 0, u"XY", u"XY\rb"},
    };
    for (const OverwriteCase& c : cases) {
        RichEditField f(nullptr, ECharFormat());
        putText(f, c.line);
        std::vector<EChar> cells;
        for (const char16_t unit : c.typed)
            cells.push_back({uint16_t(unit), 0, 0});
        ASSERT_TRUE(f.line(0).insertChars(c.offset, cells.data(), int32_t(cells.size()), true));
        std::u16string got;
        for (int32_t i = 0; i < f.line(0).charCount(); ++i)
            got += char16_t(f.line(0).chars()[i].code);
        EXPECT_EQ(got, c.expected) << "offset " << c.offset;
        // The field's total must follow overwrites that change the line's length, not just plain
        // insertions.
        EXPECT_EQ(f.textLength(), int64_t(c.expected.size()));
    }
}

TEST_F(FieldLinesTest, RemovingMostOfALongLineShrinksItsCells)
{
    putText(field, std::u16string(1000, u'x'));
    // The capacity is the count plus 64 spare cells: 1064 for 1000 characters here, and 164 for
    // 100 after the large removal below.
    EXPECT_EQ(field.line(0).charCapacity(), 1064);
    // The range starts at the line's end, so there is nothing to remove and the capacity must stay
    // as it is.
    field.line(0).removeChars(1000, 5);
    EXPECT_EQ(field.line(0).charCount(), 1000);
    EXPECT_EQ(field.line(0).charCapacity(), 1064);
    field.line(0).removeChars(100, 900);
    EXPECT_EQ(field.line(0).charCount(), 100);
    EXPECT_EQ(field.line(0).charCapacity(), 164);
    EXPECT_EQ(field.textLength(), 100);
    // A negative start or a zero count leaves the text alone; the range is not cut down to its
    // valid part.
    field.line(0).removeChars(-1, 5);
    field.line(0).removeChars(5, 0);
    EXPECT_EQ(field.textLength(), 100);
}

TEST_F(FieldLinesTest, TextIndicesMapToLinesAndBack)
{
    putText(field, u"ab\r");
    ASSERT_TRUE(field.insertLine(1));
    putText(field, u"cd", 1);
    struct Case {
        int64_t index;
        int32_t line, offset;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{2, 0, 2}, Case{3, 1, 0}, Case{4, 1, 1}, Case{5, 1, 2}, Case{99, 1, 2}}) {
        int32_t line = -1;
        int32_t offset = -1;
        field.locateChar(c.index, line, offset);
        EXPECT_EQ(line, c.line) << c.index;
        EXPECT_EQ(offset, c.offset) << c.index;
    }
    EXPECT_EQ(field.charIndexOf(1, 1), 4);
    EXPECT_EQ(field.charIndexOf(0, 9), 2) << "the offset stops before the paragraph end";
    EXPECT_EQ(field.charIndexOf(-1, 3), 0);
    EXPECT_EQ(field.getLineOffset(1), 3);
    // With two lines, line number 2 is already out of range. Lookups by line answer -1 there,
    // while charIndexOf maps a negative line to 0.
    EXPECT_EQ(field.getLineOffset(2), -1);
    EXPECT_EQ(field.lineLength(7), -1);
    EXPECT_EQ(field.charAt(3)->code, u'c');
    // Index 5 is a valid caret position but has no character behind it, so callers must allow for
    // null at the text's end.
    EXPECT_EQ(field.charAt(5), nullptr);
}

TEST_F(FieldLinesTest, AnIndexPastAFinalParagraphEndIsTheEmptyLineAfterIt)
{
    putText(field, u"ab\r");
    int32_t line = -1;
    int32_t offset = -1;
    field.locateChar(field.textLength(), line, offset);
    EXPECT_EQ(line, field.lineCount());
    EXPECT_EQ(offset, 0);
}

TEST_F(FieldLinesTest, ALinesTextEndsInOneCarriageReturn)
{
    // Three line end characters in a row come out as one carriage return, while a line without any
    // gets none added.
    putText(field, u"ab\r\n\n");
    EXPECT_EQ(field.getLineText(0), u"ab\r");
    RichEditField plain(nullptr, ECharFormat());
    putText(plain, u"ab");
    EXPECT_EQ(plain.getLineText(0), u"ab");
}

// Equality ignores the case of the target as well as the measured ascent and its valid flag, so
// sameButCase gets index 0 and adds no entry. Indices follow the order in which distinct formats
// first arrive.
TEST(FieldFormatsTest, InterningFindsTheFirstEqualEntry)
{
    RichEditField field(nullptr, ECharFormat());
    ECharFormat first;
    first.setTarget("Main");
    ECharFormat sameButCase;
    sameButCase.setTarget("MAIN");
    sameButCase.styleFlags = ECharFormat::kMetricsValid;
    sameButCase.ascent = 12;
    ECharFormat other;
    other.color = 0xff00ff00;
    EXPECT_EQ(field.internCharFormat(first), 0);
    EXPECT_EQ(field.internCharFormat(other), 1);
    EXPECT_EQ(field.internCharFormat(sameButCase), 0);
    EXPECT_EQ(field.charFormatCount(), 2);

    EParaFormat centred;
    centred.align = EParaFormat::kCenter;
    // Paragraph formats are numbered apart from character formats, so the first one gets 0 again
    // although two character formats are already interned.
    EXPECT_EQ(field.internParaFormat(EParaFormat()), 0);
    EXPECT_EQ(field.internParaFormat(centred), 1);
    EXPECT_EQ(field.internParaFormat(EParaFormat()), 0);
}

// Commas separate the stops and an empty piece counts as 0, so "," gives two zeros while an empty
// string gives none. Within a piece everything but the digits is dropped, which turns "2x0" into
// 20. Writing back gives the cleaned numbers, not the original text.
TEST(FieldFormatsTest, TabStopsParseAndWriteBack)
{
    struct Case {
        const char* text;
        std::vector<int32_t> stops;
        const char* written;
    };
    for (const Case& c : {Case{"1,,2", {1, 0, 2}, "1,0,2"}, Case{"", {}, ""}, Case{" 10 px, 2x0", {10, 20}, "10,20"}, Case{",", {0, 0}, "0,0"}}) {
        EParaFormat format;
        format.parseTabStops(c.text);
        EXPECT_EQ(format.tabStops, c.stops) << c.text;
        EXPECT_EQ(format.writeTabStops(), c.written);
    }
}

TEST(FieldFormatsTest, AParagraphFormatIsDefaultWhateverItsAlignmentAndBullet)
{
    EParaFormat format;
    format.align = EParaFormat::kJustify;
    format.bullet = true;
    EXPECT_TRUE(format.isDefault());
    // Index 12 is the last of the 13 insets this call provides, so it must come before the write
    // below. One nonzero inset is enough to end the default state, and reset returns to a single
    // inset.
    format.growInsets(3);
    EXPECT_EQ(format.insetCount(), 13u);
    format.leftInsets[12] = 40;
    EXPECT_FALSE(format.isDefault());
    format.reset();
    EXPECT_EQ(format.insetCount(), 1u);
    EXPECT_TRUE(format.isDefault());
}

TEST(FieldDeathTest, ASizeBeyondTheByteRangeEndsAsTooLarge)
{
    // The death test matches what the dying process writes to stderr, so the hook sends the
    // message there. It is set inside the statement, which runs in the child process, and so does
    // not stay installed for other tests. A count of 2^31 is past the largest signed 32-bit value
    // even before it is multiplied by the cell size.
    EXPECT_DEATH(
        {
            razuvez::setPrintHook([](const char* text) { std::fputs(text, stderr); });
            checkedArrayBytes(int64_t(1) << 31, sizeof(EChar));
        },
                 "Implementation limit exceeded: attempting to allocate too-large object\n");
}

} // namespace
} // namespace coreplayer::test
