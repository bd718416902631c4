/*
 * Checks what happens to characters before glyphs are chosen: separators, joiner controls,
 * mirroring, typographic case and Hebrew marks. Apart from the invisible-control test, each test
 * fills the fixture's buffer through analyse, runs a shaper or the case mapping over it, and reads
 * back codes, flags, levels or attributes. Elements and boundaries that a test edits by hand have
 * to be changed between those two steps, since the shaper acts on what it finds there.
 */
#include <gtest/gtest.h>

#include "player/text/fontengine/font/unicode/LanguageRecords.h"
#include "player/text/fontengine/font/unicode/UnicodeProperties.h"
#include "player/text/fontengine/layout/shaping/CharacterPreparation.h"
#include "player/text/fontengine/layout/shaping/DefaultShapers.h"
#include "tests/player/text/fontengine/layout/shaping/ShapingFixture.h"

namespace fontengine {
namespace character_preparation_test {

namespace f = element_flags;

class CharacterPreparationTest : public test::ShapingFixture {
protected:
    // Returns the end of the shaped range, which is the new element count when the whole buffer is
    // shaped. Tests that must alter the buffer before shaping call analyse and the shaper
    // themselves.
    int32_t shape(const std::u16string& text, int32_t paragraphLevel = 0)
    {
        analyse(text, paragraphLevel);
        return shapeDefault(buffer, 0, buffer->count());
    }

    // Masks the case field out of the attributes and shifts it down, so it compares with plain
    // values such as 2 or 3.
    uint32_t caseSelector(int32_t i) const
    {
        return (buffer->element(i).attributes & element_attributes::kCaseMask) >> element_attributes::kCaseShift;
    }
};

TEST_F(CharacterPreparationTest, SeparatorsBecomeSpacesAndTheRestOfTheirClusterTakesNoAdvance)
{
    EXPECT_EQ(shape(u"a\tb"), 3);
    EXPECT_EQ(codes(), U"a b");
    EXPECT_FALSE(hasFlag(1, f::kZeroAdvance));

    // CR and LF remain two elements and both become spaces, so the count stays 4. Only the first
    // may have width, or one line break would measure as two spaces.
    EXPECT_EQ(shape(u"a\r\nb"), 4);
    EXPECT_EQ(codes(), U"a  b");
    EXPECT_FALSE(hasFlag(1, f::kZeroAdvance));
    EXPECT_TRUE(hasFlag(2, f::kZeroAdvance)) << "LF of the CR LF cluster";
}

// Invisible controls are the C0 controls and the default ignorables, which
// the test leaves to the property tables only outside ASCII and the East
// Asian stretch of the BMP.
TEST(InvisibleControlTest, ControlsAndDefaultIgnorablesOnly)
{
    for (uint32_t code = 0; code < 0x10000; ++code)
        EXPECT_EQ(isInvisibleControl(code), code < 0x20 || isDefaultIgnorable(code)) << code;
    // Fixed code points that must hold whatever isDefaultIgnorable says; U+E0001 also lies beyond
    // the loop above.
    for (uint32_t code : {0x00ADu, 0x200Bu, 0x200Du, 0xFEFFu, 0xE0001u})
        EXPECT_TRUE(isInvisibleControl(code)) << code;
}

TEST_F(CharacterPreparationTest, JoinerControlsSetTheLigatureLevelAfterThem)
{
    struct Case {
        const char16_t* text;
        bool breakProhibited;
        std::u32string codes;
        // The boundary just before the i: 2 while the control keeps an element of its own, 1 once
        // it has been absorbed.
        int32_t levelBoundary;
        uint32_t level;
    } cases[] = {
        // A ZWNJ where the line may break stays as an invisible space.
        {u"f\u200Ci", false, U"f i", 2, 0},
        // Where no break may fall it joins the letter before it.
        {u"f\u200Ci", true, U"fi", 1, 0},
        {u"f\u200Di", true, U"fi", 1, 15},
        {u"f\u200Di", false, U"f i", 2, 15},
    };
    for (const Case& c : cases) {
        analyse(c.text);
        if (c.breakProhibited)
            prohibitBreakAt(1);
        int32_t end = shapeDefault(buffer, 0, buffer->count());
        EXPECT_EQ(end, int32_t(c.codes.size())) << int(c.breakProhibited);
        EXPECT_EQ(codes(), c.codes);
        EXPECT_EQ(ligatureLevelAt(c.levelBoundary), c.level);
        // An absorbed control leaves the f at index 0, which must not inherit the flag; a kept one
        // is the space at index 1 and must carry it.
        int32_t control = c.breakProhibited ? 0 : 1;
        EXPECT_EQ(hasFlag(control, f::kInvisibleControl), !c.breakProhibited);
    }
}

TEST_F(CharacterPreparationTest, ArabicRunsLetNoJoinerOpenALigature)
{
    analyse(u"\u0628\u200D\u0628", 1);
    EXPECT_EQ(shapeArabic(buffer, 0, buffer->count()), 3);
    // Boundary 2 follows the joiner, where the default shaper would leave level 15 for a ZWJ.
    EXPECT_EQ(ligatureLevelAt(2), 0u);
}

TEST_F(CharacterPreparationTest, OddLevelsTakeMirroredCharacters)
{
    // The elements keep their text order and only the codes are swapped.
    EXPECT_EQ(shape(u"\u05D0(a)<", 1), 5);
    // The brackets follow the Hebrew letter's direction (level 1), the Latin
    // letter inside them is at 2.
    EXPECT_EQ(codes(), U"\u05D0)a(>");
    EXPECT_EQ(shape(u"(a)", 0), 3);
    EXPECT_EQ(codes(), U"(a)");
    EXPECT_EQ(shape(u"\u05D0(\u05D1)", 1), 4);
    EXPECT_EQ(codes(), U"\u05D0)\u05D1(");
}

TEST_F(CharacterPreparationTest, TypographicCaseMapsAndMarksEveryResultingElement)
{
    struct Case {
        const char16_t* text;
        const char* locale;
        int32_t mode;
        std::u32string codes;
        // One value per resulting element, so it needs as many entries as codes: sharp s grows
        // into two S and both carry 2. With small capitals the a that was raised gets 3, while the
        // B that was already a capital keeps 0.
        std::vector<uint32_t> selectors;
    } cases[] = {
        {u"\u00DFa", "de", kCaseUpper, U"SSA", {2, 2, 2}},
        {u"i", "tr", kCaseUpper, U"\u0130", {2}},
        {u"i", "en", kCaseUpper, U"I", {2}},
        {u"I", "tr", kCaseLower, U"\u0131", {0}},
        {u"aB", "en", kCaseUpperWithSmallCapitals, U"AB", {3, 0}},
        {u"aB", "en", kCaseUnchanged, U"aB", {0, 0}},
    };
    for (const Case& c : cases) {
        analyse(c.text);
        // The length 2 holds for two-letter tags only.
        const LanguageRecord* language = parseLanguageTag(c.locale, 2);
        for (int32_t i = 0; i < buffer->count(); ++i)
            buffer->element(i).languageOrContent = const_cast<LanguageRecord*>(language);
        EXPECT_EQ(applyTypographicCase(buffer, 0, buffer->count(), c.mode), int32_t(c.codes.size()));
        EXPECT_EQ(codes(), c.codes) << c.locale;
        for (int32_t i = 0; i < buffer->count(); ++i)
            EXPECT_EQ(caseSelector(i), c.selectors[size_t(i)]) << c.locale << " " << i;
    }
}

TEST_F(CharacterPreparationTest, NonspacingMarksTakeNoAdvanceInHebrew)
{
    analyse(u"\u05D1\u05B8\u05D0", 1);
    // Set by hand on the alef, to show that shaping also clears the flag on letters instead of
    // only adding it to marks.
    buffer->element(2).flags |= f::kZeroAdvance;
    EXPECT_EQ(shapeHebrew(buffer, 0, 3), 3);
    EXPECT_FALSE(hasFlag(0, f::kZeroAdvance));
    EXPECT_TRUE(hasFlag(1, f::kZeroAdvance));
    EXPECT_FALSE(hasFlag(2, f::kZeroAdvance)) << "a letter loses an earlier zero advance";
}

} // namespace character_preparation_test
} // namespace fontengine
