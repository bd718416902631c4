#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/unicode/LanguageRecords.h"
#include "player/text/fontengine/layout/shaping/GlyphPlacement.h"
#include "tests/player/text/fontengine/FontTestSupport.h"
#include "tests/player/text/fontengine/layout/shaping/ShapingFixture.h"

namespace fontengine {
namespace shaped_run_cache_test {

// What placement made of an element, as the line walk reads it.
struct PlacedElement {
    uint32_t glyph;
    uint32_t flags;
    uint32_t attributes;
    int32_t advance, rightExtent, xOffset, yOffset, yAdvance, leftExtent;
    bool attachedBefore;

    bool operator==(const PlacedElement&) const = default;
};

// Changes the elements of the text under test, first to end, before placement.
using Tweak = std::function<void(LayoutBuffer* buffer, int32_t first, int32_t end)>;

class ShapedRunCacheTest : public test::ShapingFixture {
protected:
    // Places the lead, repeated to a paragraph long enough to keep runs,
    // and the text, and returns the elements placed from the text (the
    // leads hold one element per UTF-16 unit).
    std::vector<PlacedElement> placeAfter(const std::u16string& unit, const std::u16string& text, FontObject* font,
                                          const Tweak& leadTweak, const Tweak& textTweak)
    {
        std::u16string lead;
        while (!unit.empty() && lead.size() < 100)
            lead += unit;
        analyse(lead + text);
        for (int32_t i = 0; i < buffer->count(); ++i) {
            buffer->element(i).fontOrGroupBox = font;
            buffer->element(i).fontSize = 12 * kLayoutUnit;
        }
        const auto first = int32_t(lead.size());
        if (leadTweak)
            leadTweak(buffer, 0, first);
        if (textTweak)
            textTweak(buffer, first, buffer->count());
        const int32_t end = placeGlyphs(buffer, 0, buffer->count(), nullptr, 0);
        EXPECT_EQ(error, 0);
        std::vector<PlacedElement> placed;
        for (int32_t i = first; i < end; ++i) {
            const LayoutElement& e = buffer->element(i);
            const ElementPlacement& p = buffer->placement(i);
            placed.push_back({e.code, e.flags, e.attributes, e.advance, e.rightExtent, p.xOffset, p.yOffset, p.yAdvance,
                              p.leftExtent, (buffer->boundary(i) & boundary_bits::kPositioned) != 0});
        }
        return placed;
    }
};

void setLanguage(LayoutBuffer* buffer, int32_t first, int32_t end, const char* tag)
{
    const LanguageRecord* language = parseLanguageTag(tag, int32_t(std::char_traits<char>::length(tag)));
    for (int32_t i = first; i < end; ++i)
        buffer->element(i).languageOrContent = const_cast<LanguageRecord*>(language);
}

void rotateOnce(LayoutBuffer* buffer, int32_t first, int32_t end)
{
    for (int32_t i = first; i < end; ++i) {
        LayoutElement& e = buffer->element(i);
        e.flags = (e.flags & ~element_flags::kRotationMask) | (1u << element_flags::kRotationShift);
    }
}

void kerningOff(LayoutBuffer* buffer, int32_t first, int32_t end)
{
    for (int32_t i = first + 1; i < end; ++i)
        buffer->boundary(i) &= ~boundary_bits::kKerningMask;
}

void asksHalfWidths(LayoutBuffer* buffer, int32_t first, int32_t end)
{
    for (int32_t i = first; i < end; ++i)
        buffer->element(i).attributes &= ~element_attributes::kHalfWidthMask;
}

// A placement keeps what its short runs of the default shapers made and
// gives it to a later run of the same input: every run of the text under
// test was met before in the lead, and it must come out as the same text
// placed alone, which is too short to keep anything. The text differs from its
// runs in the lead in their neighbours, or in the language, rotation or
// kerning its elements ask for; or it is the same, also where placement
// gives its glyphs private placements (half widths).
TEST_F(ShapedRunCacheTest, ReusedRunsComeOutAsPlacedAlone)
{
    test::OpenedFont cjk(test::readFile(FONTENGINE_NOTO_CJK));
    test::OpenedFont dejaVu(test::readFile(FONTENGINE_DEJAVU_SANS));
    ASSERT_NE(cjk.font, nullptr);
    ASSERT_NE(dejaVu.font, nullptr);
    const Tweak chinese = [](LayoutBuffer* b, int32_t f, int32_t e) { setLanguage(b, f, e, "zh"); };
    struct Case {
        const char* name;
        FontObject* font;
        std::u16string lead;
        std::u16string text;
        Tweak leadTweak;
        Tweak textTweak;
        // Whether the text's tweak changes its placement.
        bool tweakShows;
    };
    const std::u16string ideographs = u"\u76F4\u9AA8\u89D2\u306E";
    const std::u16string kana = u"\u3042\u30FC\u3002\u65E5";
    const std::u16string latin = u"AV\u03B1To\u03B2";
    const Case cases[] = {
        {"other neighbours", cjk.font, u"\u65E5\u306E\u672C\u306E\u8A9E\u3092\u672C\u3092", u"\u4EBA\u306E\u672C\u3092",
         nullptr, nullptr, false},
        {"same language", cjk.font, ideographs, ideographs, chinese, chinese, true},
        {"other language", cjk.font, ideographs, ideographs, nullptr, chinese, true},
        {"other rotation", cjk.font, kana, kana, nullptr, rotateOnce, true},
        {"same half widths", cjk.font, kana, kana, asksHalfWidths, asksHalfWidths, true},
        {"other kerning", dejaVu.font, latin, latin, nullptr, kerningOff, true},
        {"same kerning", dejaVu.font, latin, latin, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        const std::vector<PlacedElement> alone = placeAfter(u"", c.text, c.font, nullptr, c.textTweak);
        const std::vector<PlacedElement> untweaked = placeAfter(u"", c.text, c.font, nullptr, nullptr);
        ASSERT_FALSE(alone.empty()) << c.name;
        EXPECT_EQ(alone != untweaked, c.tweakShows) << c.name;
        EXPECT_EQ(placeAfter(c.lead, c.text, c.font, c.leadTweak, c.textTweak), alone) << c.name;
    }
}

} // namespace shaped_run_cache_test
} // namespace fontengine
