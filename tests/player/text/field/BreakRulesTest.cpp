// Where lines may break: one table of code pairs under each rule, checked
// against ICU's line breaking where the two agree; the Japanese lists of old
// content under a Shift-JIS code page; the legacy code conversions; the
// break mode a field reads from its font; and the break after a cell by
// content version.

#include <gtest/gtest.h>

#include <unicode/ubrk.h>

#include "FieldTestSupport.h"
#include "player/text/field/LegacyCodePage.h"
#include "player/text/field/TextBreakRules.h"

namespace coreplayer::test {
namespace {

// ICU's answer: may a line break between the two characters? A letter goes
// before them, so that neither stands at the start of the text.
bool icuBreaksBetween(uint16_t prev, uint16_t next)
{
    const UChar text[] = {u'x', prev, next};
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* iterator = ubrk_open(UBRK_LINE, "ja", text, 3, &status);
    EXPECT_TRUE(U_SUCCESS(status));
    // Offset 2 is the gap between prev and next: the x fills offset 0 and prev offset 1. Asking at
    // offset 1 would test x against prev instead.
    const bool boundary = ubrk_isBoundary(iterator, 2);
    ubrk_close(iterator);
    return boundary;
}

// One row of the pair table: the two code units and whether TextBreakRules lets a line break
// between them.
struct PairCase {
    const char* name;
    uint16_t prev, next;
    bool canBreak;
    // ICU's line breaking gives the same answer.
    bool icuAgrees;
};

// A CJK unified ideograph, standing for the whole class in the rows below.
constexpr uint16_t kIdeograph = 0x6f22;

TEST(BreakRulesTest, PairsBreakByTheirClasses)
{
    // In the rows marked false for ICU the expected answer is the player's own. For a letter and a
    // space it allows the break before the space, while ICU keeps a space with what precedes it
    // and breaks after it.
    const PairCase cases[] = {
        {"letter letter", 'a', 'b', false, true},
        {"space letter", ' ', 'b', true, true},
        {"letter space", 'a', ' ', true, false},
        {"letter hyphen", 'a', '-', true, false},
        {"hyphen letter", '-', 'b', true, true},
        {"ideograph full stop", kIdeograph, 0x3002, false, true},
        {"full stop ideograph", 0x3002, kIdeograph, true, true},
        {"ideograph ideograph", kIdeograph, kIdeograph, true, true},
        {"opening bracket ideograph", 0x300c, kIdeograph, false, true},
        {"yen sign digit", 0xffe5, '5', false, true},
        {"digit fullwidth percent", '5', 0xff05, false, true},
        {"small kana after ideograph", kIdeograph, 0x3063, false, false},
        {"letter before ideograph", 'a', kIdeograph, true, true},
    };
    for (const PairCase& c : cases) {
        EXPECT_EQ(TextBreakRules::canBreakBetween(c.prev, c.next, 1, false), c.canBreak) << c.name;
        // ICU is asked only where the row says it agrees, so an ICU failure here points to the row
        // or to ICU's rules and not to TextBreakRules.
        if (c.icuAgrees)
            EXPECT_EQ(icuBreaksBetween(c.prev, c.next), c.canBreak) << c.name << " (ICU)";
    }
}

TEST(BreakRulesTest, EveryMemberOfTheNumericPrefixesIsFound)
{
    // The codes sit at the edges of the set: 0x20a6 and 0x20a8 are members but 0x20a7 between them
    // is not, so one range from 0x20a0 to 0x20af would fail the next loop. 0xffe7 likewise comes
    // right after the member 0xffe6.
    for (const uint16_t code : {0x002d, 0x0024, 0x20a0, 0x20a6, 0x20a8, 0x20af, 0xffe6})
        EXPECT_TRUE(TextBreakRules::numericPrefix(code)) << std::hex << code;
    for (const uint16_t code : {0x20a7, 0x002c, 0xffe7})
        EXPECT_FALSE(TextBreakRules::numericPrefix(code)) << std::hex << code;
    // The hyphen is a numeric prefix, which holds it to a following digit, but 0xff17 does not
    // count as a digit for that rule and the break stays allowed.
    EXPECT_TRUE(TextBreakRules::canBreakUnicode(0x002d, 0xff17)) << "a fullwidth digit is none of the digits 0-9";
}

TEST(BreakRulesTest, WrappingNeverSplitsASurrogatePair)
{
    // The two units are the UTF-16 form of U+1F600. canBreakUnicode judges each unit by itself and
    // allows the break, so keeping the pair whole is up to canWrapBetween, and wrapping code has
    // to ask the latter.
    EXPECT_TRUE(TextBreakRules::canBreakUnicode(0xd83d, 0xde00)) << "the class rule alone would";
    EXPECT_FALSE(TextBreakRules::canWrapBetween(0xd83d, 0xde00, 1));
    EXPECT_TRUE(TextBreakRules::canWrapBetween('a', ' ', 1));
    // Wrapping is stricter here than canBreakBetween, which allows a break between a letter and a
    // hyphen in the table above. With 0 as the last argument the hyphen also stays with the letter
    // before it, and the line may wrap after it.
    EXPECT_FALSE(TextBreakRules::canWrapBetween('a', '-', 1));
    EXPECT_TRUE(TextBreakRules::canWrapBetween('a', '-', 0) == false && TextBreakRules::canWrapBetween('-', 'a', 0));
}

class ShiftJisCodePage final : public LegacyCodePage {
public:
    bool isDoubleByte() const override { return true; }
    // Bytes from 0xa0 to 0xdf lead nothing and stand as codes of their own. So 0x82 takes the next
    // byte with it, as in 0x82a0, while 0xa7 alone is the code 0x00a7.
    bool isLeadByte(unsigned char byte) const override { return (byte >= 0x81 && byte <= 0x9f) || (byte >= 0xe0 && byte <= 0xfc); }
};

class LegacyRulesTest : public testing::Test {
protected:
    // The current code page is set by a static call and points at a member of this fixture, so
    // TearDown has to unset it before the fixture is destroyed.
    void SetUp() override { LegacyCodePage::setCurrent(&shiftJis); }
    void TearDown() override { LegacyCodePage::setCurrent(nullptr); }
    ShiftJisCodePage shiftJis;
};

TEST_F(LegacyRulesTest, PackedListsHoldTheirCodesAndRanges)
{
    struct Case {
        const uint8_t* list;
        uint16_t code;
        bool member;
    };
    // The lists are bytes that hold one-byte and two-byte codes together, and several rows check
    // that a lookup keeps them apart. 0x8165 is a member but 0x0065, its second byte alone, is
    // not; 0x8396 is a member but 0x8296, with the same second byte, is not.
    const Case cases[] = {
        {TextBreakRules::legacyNoBreakAfter(), 0x0028, true},  {TextBreakRules::legacyNoBreakAfter(), 0x8165, true},
        {TextBreakRules::legacyNoBreakAfter(), 0x0065, false}, {TextBreakRules::legacyNoBreakBefore(), 0x00a7, true},
        {TextBreakRules::legacyNoBreakBefore(), 0x8145, true}, {TextBreakRules::legacyNoBreakBefore(), 0x814c, false},
        {TextBreakRules::legacyNoBreakBefore(), 0x8396, true}, {TextBreakRules::legacyNoBreakBefore(), 0x8296, false},
        {TextBreakRules::legacyNumericPrefix(), 0x81e7, true}, {TextBreakRules::legacyNumericSuffix(), 0x87b0, true},
        {TextBreakRules::legacyNumericSuffix(), 0x87bc, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextBreakRules::codeInRangeList(c.list, c.code), c.member) << std::hex << c.code;
}

TEST_F(LegacyRulesTest, DoubleByteCodesFollowTheJapaneseRulesWithTheFlag)
{
    // The code of a hiragana letter. Between two of them the flag alone decides: with it they
    // break like ideographs, without it they hold together like letters.
    const uint16_t hiragana = 0x82a0;
    EXPECT_TRUE(TextBreakRules::canBreakLegacy(hiragana, hiragana, true));
    EXPECT_FALSE(TextBreakRules::canBreakLegacy(hiragana, hiragana, false));
    EXPECT_FALSE(TextBreakRules::canBreakLegacy(hiragana, 0x8142, true)) << "ideographic full stop";
    EXPECT_FALSE(TextBreakRules::canBreakLegacy(0x818f, '5', true)) << "yen before a digit";
    EXPECT_FALSE(TextBreakRules::canBreakLegacy('5', 0x8193, true)) << "percent after a digit";
    EXPECT_TRUE(TextBreakRules::canBreakLegacy(' ', 'a', true));
    LegacyCodePage::setCurrent(nullptr);
}

TEST_F(LegacyRulesTest, LegacyBytesBecomeCodesAndBack)
{
    const uint8_t bytes[] = {'a', 0x82, 0xa0, 'b', 0x82};
    // The last 0x82 is a lead byte with nothing after it, so five bytes give three codes.
    EXPECT_EQ(TextBreakRules::legacyBytesToCodes(bytes, 0, 5), (std::vector<uint16_t>{'a', 0x82a0, 'b'}));
    // The last argument is a count and not an end: from index 1, two bytes are read, 0x82 and
    // 0xa0, which make one code.
    EXPECT_EQ(TextBreakRules::legacyBytesToCodes(bytes, 1, 2), (std::vector<uint16_t>{0x82a0}));
    // The count ends the input even though 0xa0 follows in the array, so a caller that cuts a run
    // inside a double-byte character loses that character.
    EXPECT_EQ(TextBreakRules::legacyBytesToCodes(bytes, 0, 2), (std::vector<uint16_t>{'a'})) << "a lead byte at the end is dropped";
    const uint16_t codes[] = {'a', 0x82a0};
    // A code above 0xff is written high byte first and a smaller one as a single byte, so two
    // codes give three bytes.
    EXPECT_EQ(TextBreakRules::codesToLegacyBytes(codes, 0, 2), std::string("a\x82\xa0"));
}

// The font text is put before the edit_text record as it stands, so it must end with a line break
// or be empty.
struct ModeCase {
    const char* name;
    std::string font;
    int32_t version;
    int32_t mode;
};

class FontBreakModeTest : public FieldFixture, public testing::WithParamInterface<ModeCase> {};

TEST_P(FontBreakModeTest, TheRecordsFontGivesTheMode)
{
    const ModeCase& c = GetParam();
    RichEditField& field = placedField(c.font + "edit_text 2 bounds 0 100 0 20 font 1 height 240", c.version);
    EXPECT_EQ(field.fontBreakMode(), c.mode);
}

// In version 8 the language in the font, or in a font_info record that follows it, is the mode
// itself. In version 5 the shift_jis bit gives 2, and without it the mode is 1 even though the
// font names language 2. A field whose font is not there gets 1. The names become part of the test
// names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Fonts, FontBreakModeTest,
    testing::Values(ModeCase{"Font2Language", "font 1 version 2 name \"F\" language 3\n  glyph 97\nend\n", 8, 3},
                    ModeCase{"Font3NoLanguage", "font 1 version 3 name \"F\" language 0\n  glyph 97\nend\n", 8, 0},
                    ModeCase{"Swf5ShiftJisBit", "font 1 version 2 name \"F\" shift_jis\n  glyph 97\nend\n", 5, 2},
                    ModeCase{"Swf5Latin", "font 1 version 2 name \"F\" language 2\n  glyph 97\nend\n", 5, 1},
                    ModeCase{"FontInfo2Language", "font 1 version 1\n  glyph 97\nend\nfont_info 1 version 2 name \"F\" language 4 codes 97\n",
                             8, 4},
                    ModeCase{"NoFont", "", 8, 1}),
    [](const testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

TEST_F(FieldFixture, Version10DecidesTheBreakAfterACellByTheCellAlone)
{
    for (const int32_t version : {9, 10}) {
        RichEditField& field = placedField("font 1 version 2 name \"F\" language 2\n  glyph 97\nend\n"
                                           "edit_text 2 bounds 0 100 0 20 font 1 height 240",
                                           version);
        putText(field, std::u16string{char16_t(kIdeograph), char16_t(0x3002), u'a', u'b'});
        // The full stop may not begin a line, so version 9, which looks at both cells, refuses the
        // break after the ideograph. Version 10 looks at the ideograph alone and allows it.
        EXPECT_EQ(field.canBreakAfter(0), version >= 10) << version;
        EXPECT_TRUE(field.canBreakAfter(1)) << version;
        EXPECT_FALSE(field.canBreakAfter(2)) << version;
        EXPECT_FALSE(field.canBreakAfter(3)) << "no cell follows";
        EXPECT_TRUE(field.isWordBreakAt(1));
    }
}

} // namespace
} // namespace coreplayer::test
