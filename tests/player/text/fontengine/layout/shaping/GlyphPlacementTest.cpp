#include <gtest/gtest.h>

#include <hb.h>

#include <algorithm>
#include <string>
#include <vector>

#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/fallback/FallbackFontRegistry.h"
#include "player/text/fontengine/font/unicode/LanguageRecords.h"
#include "player/text/fontengine/font/unicode/UnicodeProperties.h"
#include "player/text/fontengine/layout/shaping/GlyphPlacement.h"
#include "tests/player/text/fontengine/FontTestSupport.h"
#include "tests/player/text/fontengine/SfntBuilder.h"
#include "tests/player/text/fontengine/layout/shaping/ShapingFixture.h"

namespace fontengine {
namespace glyph_placement_test {

namespace f = element_flags;

constexpr int32_t kPlacementTestSize = 12 * kLayoutUnit;

class GlyphPlacementTest : public test::ShapingFixture {
protected:
    int32_t place(const std::u16string& text, FontObject* font, int32_t paragraphLevel = 0)
    {
        analyse(text, paragraphLevel);
        for (int32_t i = 0; i < buffer->count(); ++i) {
            buffer->element(i).fontOrGroupBox = font;
            buffer->element(i).fontSize = kPlacementTestSize;
        }
        return placeGlyphs(buffer, 0, buffer->count(), nullptr, 0);
    }

    std::vector<uint32_t> glyphs() const
    {
        std::vector<uint32_t> out;
        for (int32_t i = 0; i < buffer->count(); ++i)
            out.push_back(buffer->element(i).code);
        return out;
    }

    uint32_t kindAt(int32_t i) const { return buffer->element(i).kind(); }
};

TEST_F(GlyphPlacementTest, SpacesTheFontLacksAreSynthesizedFromItsSpaceGlyph)
{
    test::OpenedFont font = test::OpenedFont::fixture("format4.ttf");
    // The space glyph is 1, 601 units wide on a 1000-unit em.
    struct Case {
        char16_t code;
        int32_t advance;
        uint32_t kind;
    } cases[] = {
        {u'\u00A0', int32_t(int64_t(601) * kPlacementTestSize / 1000), kElementSynthesizedGlyph},
        // An invisible control: a space without advance.
        {u'\u200B', 0, kElementGlyph},
        {u'\u2002', kPlacementTestSize / 2, kElementSynthesizedGlyph},
        {u'\u3000', kPlacementTestSize, kElementSynthesizedGlyph},
        {u'\u200A', (kPlacementTestSize * kLayoutUnit + 49152 / 2) / 49152, kElementSynthesizedGlyph},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(place(std::u16string(1, c.code), font.font), 1);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(buffer->element(0).code, 1u) << std::hex << uint32_t(c.code);
        EXPECT_EQ(kindAt(0), c.kind) << std::hex << uint32_t(c.code);
        EXPECT_EQ(buffer->element(0).advance, c.advance) << std::hex << uint32_t(c.code);
    }
}

TEST_F(GlyphPlacementTest, ClustersComposeOrTakeTheirVariationGlyphs)
{
    test::OpenedFont composing = test::OpenedFont::fixture("format4.ttf");
    EXPECT_EQ(place(u"Ae\u0301B", composing.font), 3);
    EXPECT_EQ(glyphs(), (std::vector<uint32_t>{2, 4, 3}));
    EXPECT_EQ(kindAt(1), kElementGlyph);

    test::OpenedFont variations = test::OpenedFont::fixture("variations.ttf");
    struct Case {
        const char16_t* text;
        uint32_t glyph;
    } cases[] = {
        {u"\u845B\U000E0101", 7}, // the selector's own glyph
        {u"\u845B\U000E0100", 6}, // the default form
        {u"\u845B\U000E0102", 6}, // unknown to the font: the plain glyph
    };
    for (const Case& c : cases) {
        EXPECT_EQ(place(c.text, variations.font), 1);
        EXPECT_EQ(glyphs(), std::vector<uint32_t>{c.glyph});
    }
}

TEST_F(GlyphPlacementTest, CharactersNoFontHasTakeTheMissingGlyph)
{
    test::OpenedFont font = test::OpenedFont::fixture("format4.ttf");
    EXPECT_EQ(place(u"AzB", font.font), 3);
    EXPECT_EQ(glyphs(), (std::vector<uint32_t>{2, 0, 3}));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(kindAt(i), kElementGlyph);
    // 'hmtx' of the fixture gives glyph g the advance 600 + g.
    EXPECT_EQ(buffer->element(0).advance, int32_t((int64_t(602) * kPlacementTestSize + 500) / 1000));
    EXPECT_EQ(buffer->element(1).advance, int32_t((int64_t(600) * kPlacementTestSize + 500) / 1000));
}

// A resolver that answers every descriptor with one font.
struct PlacementOneFontResolver : FallbackFontResolver {
    FontObject* font;
};

TEST_F(GlyphPlacementTest, ClustersTheFontLacksComeFromTheRegistrysFonts)
{
    test::OpenedFont own = test::OpenedFont::fixture("variations.ttf");
    test::OpenedFont fallback = test::OpenedFont::fixture("format4.ttf");
    PlacementOneFontResolver resolver;
    resolver.resolve = [](FallbackFontResolver* self, FontEngineClientCallbacks*, int32_t*, const FontStyleRequest*,
                          const FontStyleRequest*) { return static_cast<PlacementOneFontResolver*>(self)->font; };
    resolver.font = fallback.font;
    FallbackFontRegistry* registry = createFallbackFontRegistry(&client, &error, &resolver);
    const FontStyleRequest descriptor{};
    registerScriptFallback(registry, kScriptLatin, defaultLanguageRecord(), &descriptor);

    analyse(u"AB");
    for (int32_t i = 0; i < 2; ++i) {
        buffer->element(i).fontOrGroupBox = own.font;
        buffer->element(i).fontSize = kPlacementTestSize;
        buffer->element(i).languageOrContent = const_cast<LanguageRecord*>(defaultLanguageRecord());
    }
    EXPECT_EQ(placeGlyphs(buffer, 0, 2, registry, 0), 2);
    EXPECT_EQ(glyphs(), (std::vector<uint32_t>{1, 3}));
    EXPECT_FALSE(buffer->element(0).flags & f::kFromFallbackFont);
    EXPECT_TRUE(buffer->element(1).flags & f::kFromFallbackFont);
    EXPECT_EQ(buffer->element(0).fontOrGroupBox, own.font);
    EXPECT_EQ(buffer->element(1).fontOrGroupBox, fallback.font);
    destroyFallbackFontRegistry(registry, nullptr);
}

TEST_F(GlyphPlacementTest, FontRunsEndWhereOnlyTheDominantBaselineChanges)
{
    test::OpenedFont font = test::OpenedFont::fixture("format4.ttf");
    analyse(u"AB");
    for (int32_t i = 0; i < 2; ++i) {
        buffer->element(i).fontOrGroupBox = font.font;
        buffer->element(i).fontSize = kPlacementTestSize;
    }
    buffer->setBaselines(1, 0, 3, 1);
    // Different runs are scaled independently: both still get their advances.
    EXPECT_EQ(placeGlyphs(buffer, 0, 2, nullptr, 0), 2);
    EXPECT_EQ(glyphs(), (std::vector<uint32_t>{2, 3}));
    EXPECT_GT(buffer->element(1).advance, 0);
}

// Runs after the first with the same font, script and settings take the
// first one's feature selections; the glyphs their lookups start on must
// still be substituted: a katakana with its combining mark ligates in the
// CJK font, f and i in DejaVu Sans, in every repetition as when alone.
TEST_F(GlyphPlacementTest, RunsReusingAnEarlierRunsFeaturesStillApplyThem)
{
    struct Case {
        const char* path;
        std::u16string unit;
        std::vector<uint32_t> unitGlyphs;
    } cases[] = {
        {FONTENGINE_NOTO_CJK, u"\u65E5\u30AB\u309A\u306E", {20220, 61886, 1505}},
        {FONTENGINE_DEJAVU_SANS, u"fi\u0434", {}},
    };
    for (Case& c : cases) {
        test::OpenedFont font(test::readFile(c.path));
        ASSERT_NE(font.font, nullptr) << c.path;
        const int32_t alone = place(c.unit, font.font);
        std::vector<uint32_t> expected = glyphs();
        std::vector<int32_t> advances;
        for (int32_t i = 0; i < alone; ++i)
            advances.push_back(buffer->element(i).advance);
        if (!c.unitGlyphs.empty()) {
            EXPECT_EQ(expected, c.unitGlyphs) << c.path;
        }
        EXPECT_LT(alone, int32_t(c.unit.size())) << c.path << ": the unit holds a ligature";
        EXPECT_EQ(place(c.unit + c.unit + c.unit, font.font), 3 * alone) << c.path;
        EXPECT_EQ(error, 0);
        for (int32_t i = 0; i < 3 * alone; ++i) {
            EXPECT_EQ(buffer->element(i).code, expected[i % alone]) << c.path << " at " << i;
            EXPECT_EQ(buffer->element(i).advance, advances[i % alone]) << c.path << " at " << i;
        }
    }
}

TEST_F(GlyphPlacementTest, AutomaticRotationStandsIdeographsUpright)
{
    analyse(u"\u6F22a\u3042");
    for (int32_t i = 0; i < 3; ++i)
        buffer->element(i).flags = (buffer->element(i).flags & ~f::kRotationMask) | (4u << f::kRotationShift);
    EXPECT_EQ(resolveAutoRotation(buffer, 0, 3, 1, 0), 3);
    std::vector<uint32_t> rotations;
    for (int32_t i = 0; i < 3; ++i)
        rotations.push_back((buffer->element(i).flags & f::kRotationMask) >> f::kRotationShift);
    EXPECT_EQ(rotations, (std::vector<uint32_t>{1, 0, 1}));
}

TEST_F(GlyphPlacementTest, InlineObjectsArePlacedByTheirBoxesAndAlignedByTheirBaselines)
{
    test::OpenedFont font = test::OpenedFont::fixture("format4.ttf");
    analyse(u"AB");
    for (int32_t i = 0; i < 2; ++i) {
        buffer->element(i).fontOrGroupBox = font.font;
        buffer->element(i).fontSize = kPlacementTestSize;
    }
    // Element 1 becomes an object from x -100 to 300, y -50 to 700.
    buffer->element(1).flags = kElementInlineObject;
    buffer->element(1).languageOrContent = nullptr;
    const int32_t box[4] = {-100, 300, -50, 700};
    buffer->setInlineObjectBox(1, box);
    EXPECT_EQ(placeGlyphs(buffer, 0, 2, nullptr, 0), 2);
    EXPECT_EQ(buffer->placement(1).xOffset, 100);
    EXPECT_EQ(buffer->element(1).advance, 400);
    EXPECT_EQ(buffer->placement(1).leftExtent, 100);
    EXPECT_EQ(buffer->element(1).rightExtent, 300);

    // The glyph turned sideways centres on its advance (dominant baseline 1);
    // the object sits on its top (dominant 3), shifted and moved to the
    // line's baseline of its alignment.
    buffer->element(0).flags = (buffer->element(0).flags & ~f::kRotationMask) | (1u << f::kRotationShift);
    buffer->setBaselines(0, 5, 2, 1);
    buffer->setBaselines(1, -7, 4, 3);
    const int32_t positions[6] = {1000, 2000, 3000, 4000, 5000, 6000};
    alignBaselines(buffer, 0, 2, positions, 6);
    int32_t advance = int32_t((int64_t(602) * kPlacementTestSize + 500) / 1000);
    EXPECT_EQ(buffer->placement(0).verticalBaselineOffset, -((advance + 1) / 2) + 5 + 3000);
    EXPECT_EQ(buffer->placement(1).verticalBaselineOffset, -700 - 7 + 5000);
    // A baseline code past the line's list adds nothing.
    buffer->setBaselines(1, 0, 200, 3);
    alignBaselines(buffer, 1, 2, positions, 6);
    EXPECT_EQ(buffer->placement(1).verticalBaselineOffset, -700);
}

// A Thai face without 'GSUB': U+0E01 to U+0E4F are glyphs 1 to 0x4F, the
// presentation forms U+F700 to U+F71A glyphs 0x100 to 0x11A.
TEST_F(GlyphPlacementTest, ThaiMarksTakePresentationFormsWithoutGsub)
{
    using test::Segment;
    std::vector<uint8_t> cmap = test::cmapTable(
        {{{3, 1},
          test::format4({{0x0E01, 0x0E4F, 1 - 0x0E01, 0}, {0xF700, 0xF71A, 0x100 - 0xF700, 0}, {0xFFFF, 0xFFFF, 1, 0}})}});
    test::OpenedFont font(test::minimalFace(cmap).build());
    ASSERT_NE(font.font, nullptr);
    auto form = [](uint32_t code) { return 0x100 + code - 0xF700; };
    struct Case {
        const char16_t* text;
        std::vector<uint32_t> glyphs;
    } cases[] = {
        // PO PLA, SARA I, MAI EK: both marks shifted left.
        {u"\u0E1B\u0E34\u0E48", {0x1B, form(0xF701), form(0xF713)}},
        // PO PLA, MAI EK: shifted left and lowered.
        {u"\u0E1B\u0E48", {0x1B, form(0xF705)}},
        // KO KAI, MAI EK: lowered.
        {u"\u0E01\u0E48", {0x01, form(0xF70A)}},
        // YO YING, SARA U: the consonant without its lower part.
        {u"\u0E0D\u0E38", {form(0xF70F), 0x38}},
        // DO CHADA, SARA U: the vowel lowered.
        {u"\u0E0E\u0E38", {0x0E, form(0xF718)}},
        // KO KAI, MAI EK, SARA AM: NIKHAHIT before MAI EK, which then sits
        // above a mark and keeps its own form.
        {u"\u0E01\u0E48\u0E33", {0x01, 0x4D, 0x48, 0x32}},
    };
    for (const Case& c : cases) {
        place(c.text, font.font);
        EXPECT_EQ(glyphs(), c.glyphs);
    }
}

// Words through placeGlyphs and through hb_shape with its default features:
// the glyph sequences agree.
TEST_F(GlyphPlacementTest, GlyphSequencesAgreeWithHarfBuzz)
{
    struct Script {
        const char* path;
        int32_t paragraphLevel;
        std::vector<std::u16string> words;
        bool knownMarkOrderDifference = false;
    } scripts[] = {
        {FONTENGINE_DEJAVU_SANS, 0, {u"office", u"waffle", u"AVATAR", u"Type", u"fjord", u"na\u00EFve"}},
        {FONTENGINE_NOTO_NASKHARABIC, 1,
         {u"\u0628\u0628", u"\u0643\u062A\u0627\u0628", u"\u0633\u0644\u0627\u0645", u"\u0628\u064E\u0628",
          u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629"}},
        {FONTENGINE_NOTO_SANSHEBREW, 1,
         {u"\u05DC\u05B6\u05D7\u05B6\u05DD", u"\u05DE\u05B7\u05D9\u05B4\u05DD", u"\u05E9\u05C1\u05DC\u05D5\u05B9\u05DD"}},
        {FONTENGINE_NOTO_SANSTHAI, 0,
         {u"\u0E01\u0E34\u0E19", u"\u0E19\u0E49\u0E33", u"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22"}},
        {FONTENGINE_NOTO_SANSDEVANAGARI, 0,
         {u"\u0928\u092E\u0938\u094D\u0924\u0947", u"\u0915\u093F\u0924\u093E\u092C", u"\u0939\u093F\u0928\u094D\u0926\u0940",
          u"\u0927\u0930\u094D\u092E", u"\u0915\u094D\u0937\u0924\u094D\u0930\u093F\u092F", u"\u092A\u094D\u0930\u0947\u092E"}},
        {FONTENGINE_NOTO_SANSBENGALI, 0,
         {u"\u09AC\u09BE\u0982\u09B2\u09BE", u"\u0995\u09B2\u0995\u09BE\u09A4\u09BE", u"\u0995\u09CB\u09A8",
          u"\u09AD\u09BE\u09B7\u09BE"}},
        {FONTENGINE_NOTO_SANSHEBREW, 1,
         {u"\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD",
          u"\u05D1\u05BC\u05B0\u05E8\u05B5\u05D0\u05E9\u05B4\u05C1\u05D9\u05EA"},
         true},
    };
    for (const Script& script : scripts) {
        test::OpenedFont font(test::readFile(script.path));
        ASSERT_NE(font.font, nullptr) << script.path;
        hb_blob_t* blob = hb_blob_create_from_file(script.path);
        hb_face_t* face = hb_face_create(blob, 0);
        hb_font_t* hbFont = hb_font_create(face);
        for (const std::u16string& word : script.words) {
            hb_buffer_t* hbBuffer = hb_buffer_create();
            hb_buffer_add_utf16(hbBuffer, reinterpret_cast<const uint16_t*>(word.data()), int(word.size()), 0, -1);
            hb_buffer_guess_segment_properties(hbBuffer);
            hb_shape(hbFont, hbBuffer, nullptr, 0);
            unsigned count = 0;
            hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(hbBuffer, &count);
            std::vector<uint32_t> expected;
            for (unsigned k = 0; k < count; ++k)
                expected.push_back(infos[k].codepoint);
            if (script.paragraphLevel == 1)
                std::reverse(expected.begin(), expected.end());

            place(word, font.font, script.paragraphLevel);
            EXPECT_EQ(error, 0);
            // Known difference: HarfBuzz puts a shin or sin dot before the
            // vowel point that precedes it; marks here keep their text order.
            std::vector<uint32_t> got = glyphs();
            if (script.knownMarkOrderDifference)
                EXPECT_TRUE(std::is_permutation(expected.begin(), expected.end(), got.begin(), got.end()))
                    << script.path << " word " << &word - script.words.data();
            else
                EXPECT_EQ(got, expected) << script.path << " word " << &word - script.words.data();
            hb_buffer_destroy(hbBuffer);
        }
        hb_font_destroy(hbFont);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
}

} // namespace glyph_placement_test
} // namespace fontengine
