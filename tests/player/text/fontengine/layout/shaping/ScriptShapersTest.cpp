/*
 * Checks the shapers for Arabic, Thai, Lao and Tibetan, and the lookup that picks a shaper and
 * positioner by script code. The buffer tests analyse a text, run one shaper and compare the codes
 * or the shaping categories it leaves on the elements. What a category means depends on the
 * script: a joining form for Arabic, a packed class with presentation forms for Thai. The Thai
 * class test and the lookup test need no buffer and call their functions directly.
 */
#include <gtest/gtest.h>

#include "player/text/fontengine/font/unicode/UnicodeProperties.h"
#include "player/text/fontengine/layout/shaping/DefaultShapers.h"
#include "player/text/fontengine/layout/shaping/ShaperTable.h"
#include "player/text/fontengine/layout/shaping/ThaiLaoShaper.h"
#include "player/text/fontengine/layout/shaping/TibetanShaper.h"
#include "tests/player/text/fontengine/layout/shaping/ShapingFixture.h"

namespace fontengine {
namespace script_shapers_test {

class ScriptShapersTest : public test::ShapingFixture {};

TEST_F(ScriptShapersTest, ArabicJoiningForms)
{
    constexpr uint32_t I = kFormIsolated, N = kFormInitial, M = kFormMedial, F = kFormFinal, T = kFormTransparent;
    struct Case {
        const char16_t* text;
        // One form per element; its size is also the expected end, since joining adds and removes
        // nothing. In BEH ALEF BEH the last letter is isolated because the ALEF does not join
        // onwards.
        std::vector<uint32_t> forms;
    } cases[] = {
        {u"\u0628\u0628", {N, F}},
        {u"\u0628\u0628\u0628", {N, M, F}},
        // ALEF joins only backwards.
        {u"\u0628\u0627\u0628", {N, F, I}},
        // A fatha is transparent to the joining.
        {u"\u0628\u064E\u0628", {N, T, F}},
        {u"\u0628!", {I, I}},
        {u"\u0628\u0628!", {N, F, I}},
        {u"\u0628", {I}},
    };
    for (const Case& c : cases) {
        analyse(c.text, 1);
        EXPECT_EQ(shapeArabic(buffer, 0, buffer->count()), int32_t(c.forms.size()));
        EXPECT_EQ(shapingCategories(), c.forms);
    }
}

TEST_F(ScriptShapersTest, ArabicFormsJoinNoElementThatIsNoCharacter)
{
    analyse(u"\u0628\u0628\u0628", 1);
    // The old kind bits are cleared first, as or-ing alone could mix two kinds. With the middle
    // BEH no longer a character, the outer two have no neighbour to join, although three BEHs in a
    // row would give initial, medial and final.
    buffer->element(1).flags = (buffer->element(1).flags & ~element_flags::kKindMask) | kElementGlyph;
    assignJoiningForms(buffer, 0, 3);
    EXPECT_EQ(shapingCategories(), (std::vector<uint32_t>{kFormIsolated, kFormIsolated, kFormIsolated}));
    // A match is a list of element indices that need not be adjacent, here the two outer letters.
    const int32_t matched[] = {0, 2};
    EXPECT_TRUE(everyMatchHasForm(buffer, matched, 2, kFormIsolated));
    EXPECT_FALSE(everyMatchHasForm(buffer, matched, 2, kFormFinal));
}

TEST_F(ScriptShapersTest, SaraAmSplitsWithNikhahitBeforeTheToneMarks)
{
    // SARA AM becomes NIKHAHIT and SARA AA, and NIKHAHIT moves back over the tone marks before it:
    // U+0E01 U+0E48 U+0E33 turns into U+0E01 U+0E4D U+0E48 U+0E32, so three elements grow to four.
    struct Case {
        const char16_t* text;
        std::u32string codes;
        // Listed in the order after the split. For these Thai characters the category equals the
        // offset from U+0E00, so U+0E4D gives 0x4D.
        std::vector<uint32_t> categories;
    } cases[] = {
        {u"\u0E01\u0E48\u0E33", U"\u0E01\u0E4D\u0E48\u0E32", {0x01, 0x4D, 0x48, 0x32}},
        {u"\u0E01\u0E33", U"\u0E01\u0E4D\u0E32", {0x01, 0x4D, 0x32}},
        // The tone marks before the run do not count.
        {u"\u0E33\u0E33", U"\u0E4D\u0E32\u0E4D\u0E32", {0x4D, 0x32, 0x4D, 0x32}},
        // Lao decomposes too, and has no presentation categories.
        {u"\u0E81\u0EC8\u0EB3", U"\u0E81\u0ECD\u0EC8\u0EB2", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        analyse(c.text);
        // The returned end can lie past the count passed in, because the split inserts elements; a
        // caller has to go on from the returned value.
        EXPECT_EQ(shapeThaiLao(buffer, 0, buffer->count()), int32_t(c.codes.size()));
        EXPECT_EQ(codes(), c.codes);
        EXPECT_EQ(shapingCategories(), c.categories);
    }
}

TEST_F(ScriptShapersTest, ThaiClassesAndPresentationForms)
{
    struct Case {
        uint32_t code;
        uint32_t thaiClass;
        // Expected results for lowered or cut, shifted left, and shifted left and lowered, in that
        // order. A Thai character without such a form yields itself, as U+0E4E does in all three.
        // The Latin A yields U+0E00, so the result cannot stand in for a character from outside
        // the block.
        uint32_t formA, formB, formC;
    } cases[] = {
        {0x0E01, kThaiConsonant, 0x0E01, 0x0E01, 0x0E01},
        {0x0E1B, kThaiTallConsonant, 0x0E1B, 0x0E1B, 0x0E1B},
        {0x0E0E, kThaiDescenderConsonant, 0x0E0E, 0x0E0E, 0x0E0E},
        {0x0E0D, kThaiCutConsonant, 0xF70F, 0x0E0D, 0x0E0D},
        {0x0E10, kThaiCutConsonant, 0xF700, 0x0E10, 0x0E10},
        {0x0E34, kThaiAboveVowel, 0x0E34, 0xF701, 0x0E34},
        {0x0E38, kThaiBelowVowel, 0xF718, 0x0E38, 0x0E38},
        {0x0E48, kThaiToneMark, 0xF70A, 0xF713, 0xF705},
        {0x0E4C, kThaiToneMark, 0xF70E, 0xF717, 0xF709},
        {0x0E4E, kThaiToneMark, 0x0E4E, 0x0E4E, 0x0E4E},
        {0x0E2F, kThaiOther, 0x0E2F, 0x0E2F, 0x0E2F},
        {0x0041, kThaiOther, 0x0E00, 0x0E00, 0x0E00},
    };
    for (const Case& c : cases) {
        // Class and forms are both derived from the category alone; the code itself is not passed
        // on.
        uint32_t category = thaiShapingCategory(c.code);
        EXPECT_EQ(thaiClass(category), c.thaiClass) << std::hex << c.code;
        EXPECT_EQ(thaiPresentationForm(category, kThaiLoweredOrCut), c.formA) << std::hex << c.code;
        EXPECT_EQ(thaiPresentationForm(category, kThaiShiftedLeft), c.formB) << std::hex << c.code;
        EXPECT_EQ(thaiPresentationForm(category, kThaiShiftedLeftLowered), c.formC) << std::hex << c.code;
    }
}

TEST_F(ScriptShapersTest, TibetanDecomposesOrdersMarksAndDropsControls)
{
    // Marks are sorted into a fixed order after decomposition, so U+0F74 U+0F71 and the single
    // U+0F75 end up the same. In the stable case U+0F90 and U+0F91 keep their order while U+0F74
    // moves ahead of U+0F72. CR LF shrinks to one space here, whereas the default shaper keeps two
    // elements.
    struct Case {
        const char16_t* text;
        std::u32string codes;
    } cases[] = {
        {u"\u0F40\u0F74\u0F71", U"\u0F40\u0F71\u0F74"},
        {u"\u0F40\u0F75", U"\u0F40\u0F71\u0F74"},
        {u"\u0F40\u0F77", U"\u0F40\u0FB2\u0F71\u0F80"},
        // Subjoined consonants come before vowel signs, stably.
        {u"\u0F40\u0F72\u0F90\u0F74\u0F91", U"\u0F40\u0F90\u0F91\u0F74\u0F72"},
        // Two elements are left as they are.
        {u"\u0F40\u0F72", U"\u0F40\u0F72"},
        {u"\u0F40\u200B\u0F41", U"\u0F40\u0F41"},
        {u"\u0F40\r\n\u0F41", U"\u0F40 \u0F41"},
        {u"\u0F40\t\u0F41", U"\u0F40 \u0F41"},
    };
    for (const Case& c : cases) {
        analyse(c.text);
        // The count can move either way: U+0F40 U+0F77 grows from 2 to 4, and the text with CR LF
        // shrinks from 4 to 3.
        EXPECT_EQ(shapeTibetan(buffer, 0, buffer->count()), int32_t(c.codes.size()));
        EXPECT_EQ(codes(), c.codes);
    }
}

TEST_F(ScriptShapersTest, ShaperPairsByScriptCode)
{
    // 127 is the last index inside the table and 128 the first beyond it, so the two check both
    // sides of the bound.
    struct Case {
        uint32_t script;
        ScriptShaper shaper;
        ScriptPositioner positioner;
    } cases[] = {
        {kScriptLatin, shapeDefault, positionDefault},
        {kScriptArabic, shapeArabic, positionArabic},
        {kScriptHebrew, shapeHebrew, positionHebrew},
        {kScriptThai, shapeThaiLao, positionThaiLao},
        {kScriptLao, shapeThaiLao, positionThaiLao},
        {kScriptTibetan, shapeTibetan, positionTibetan},
        {127, shapeDefault, positionDefault},
        // Codes past the table's 128 entries take the default pair.
        {128, shapeDefault, positionDefault},
        {kScriptCommon, shapeDefault, positionDefault},
        {255, shapeDefault, positionDefault},
    };
    for (const Case& c : cases) {
        // These compare function pointers, so a script must map to exactly the listed functions;
        // each half of the pair is checked separately.
        EXPECT_EQ(shaperPairForScript(c.script).shape, c.shaper) << c.script;
        EXPECT_EQ(shaperPairForScript(c.script).position, c.positioner) << c.script;
    }
}

} // namespace script_shapers_test
} // namespace fontengine
