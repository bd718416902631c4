#include <gtest/gtest.h>

#include "player/text/fontengine/layout/shaping/IndicShaper.h"
#include "player/text/fontengine/layout/shaping/ShaperTable.h"
#include "player/text/fontengine/font/unicode/UnicodeProperties.h"
#include "tests/player/text/fontengine/layout/shaping/ShapingFixture.h"

namespace fontengine {
namespace indic_shaper_test {

class IndicShaperTest : public test::ShapingFixture {
protected:
    int32_t shape(const std::u16string& text)
    {
        analyse(text);
        return shapeIndic(buffer, 0, buffer->count());
    }
};

TEST_F(IndicShaperTest, JoinersLeaveTheirLigatureLevelsAroundTheVirama)
{
    // KA VIRAMA ZWJ SSA: only minimum ligatures may make the half form.
    EXPECT_EQ(shape(u"\u0915\u094D\u200D\u0937"), 3);
    EXPECT_EQ(codes(), U"\u0915\u094D\u0937");
    EXPECT_EQ(ligatureLevelAt(1), 1u);
    EXPECT_EQ(ligatureLevelAt(2), 0u);
    EXPECT_EQ(shapingCategories(), (std::vector<uint32_t>{1, 2, 1}));

    // A final virama keeps level 0 before it: no half form.
    EXPECT_EQ(shape(u"\u0915\u094D"), 2);
    EXPECT_EQ(ligatureLevelAt(1), 0u);
}

TEST_F(IndicShaperTest, RephAndConsonantFormCandidates)
{
    struct Case {
        const char16_t* text;
        std::vector<uint32_t> categories;
    } cases[] = {
        // RA VIRAMA KA I: the reph pair keeps RA's category.
        {u"\u0930\u094D\u0915\u093F", {0x71, 0x71, 1, 0x04}},
        // Bengali KA VIRAMA YA: a post-base pair.
        {u"\u0995\u09CD\u09AF", {1, 0x81, 0x81}},
        // Bengali KA VIRAMA RA: a below-base pair, the reph bit cleared.
        {u"\u0995\u09CD\u09B0", {1, 0x41, 0x41}},
    };
    for (const Case& c : cases) {
        shape(c.text);
        EXPECT_EQ(shapingCategories(), c.categories);
    }
}

TEST_F(IndicShaperTest, SyllablesReorderIntoVisualOrder)
{
    struct Case {
        const char16_t* text;
        bool khmer;
        std::u32string visual;
    } cases[] = {
        // I before KA, the reph after KA.
        {u"\u0930\u094D\u0915\u093F", false, U"\u093F\u0915\u0930\u094D"},
        // Tamil O splits and its first part goes before the consonant.
        {u"\u0B95\u0BCA", false, U"\u0BC6\u0B95\u0BBE"},
        // Khmer OO gains its pre-base part, which goes before the consonant.
        {u"\u1780\u17C4", true, U"\u17C1\u1780\u17C4"},
        // A reph whose base still holds a separate virama moves all the same.
        {u"\u0930\u094D\u0915\u094D\u0915", false, U"\u0915\u094D\u0915\u0930\u094D"},
        // A virama after a matra is of no listed kind and stays in its syllable.
        {u"ab \u0915\u093E\u094D", false, U"ab \u0915\u093E\u094D"},
    };
    for (const Case& c : cases) {
        analyse(c.text);
        int32_t end = c.khmer ? shapeKhmer(buffer, 0, buffer->count()) : shapeIndic(buffer, 0, buffer->count());
        reorderSyllables(buffer, 0, end);
        EXPECT_EQ(codes(), c.visual);
    }
}

TEST_F(IndicShaperTest, CategoriesOfTheScripts)
{
    struct Case {
        uint32_t code;
        uint32_t category;
    } cases[] = {
        {0x0915, 0x01}, {0x0930, 0x71}, {0x094D, 0x02}, {0x093F, 0x04}, {0x09CB, 0x0C}, {0x0D30, 0xC1},
        {0x17C4, 0x14}, {0x17C9, 0x65}, {0x0020, 0x01}, {0x25CC, 0x01}, {0x0041, 0x00}, {0x0950, 0x00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(indicCategory(c.code), c.category) << std::hex << c.code;
    EXPECT_EQ(shaperPairForScript(kScriptDevanagari).shape, shapeIndic);
    EXPECT_EQ(shaperPairForScript(kScriptTamil).position, positionIndic);
    EXPECT_EQ(shaperPairForScript(kScriptKhmer).shape, shapeKhmer);
}

} // namespace indic_shaper_test
} // namespace fontengine
