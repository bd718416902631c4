/*
 * Shapes words with both the lookup engine and HarfBuzz and requires the same glyphs, and for
 * DejaVu Sans the same advances and offsets too. Each word goes through HarfBuzz whole, while for
 * the engine its characters are mapped to glyph ids first and fed into a layout buffer as UTF-16
 * units. Substitution runs before positioning, because advances can only be filled in once the
 * final glyphs are known. The second test needs substitution alone and uses a small font whose
 * feature lists its lookups out of order.
 */
#include <gtest/gtest.h>

#include <hb-ot.h>
#include <hb.h>

#include <string>
#include <vector>

#include "player/text/fontengine/font/unicode/Utf16.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/opentype/LookupEngine.h"
#include "player/text/fontengine/layout/opentype/OpenTypeTables.h"
#include "tests/player/text/fontengine/FontTestSupport.h"

namespace fontengine {
namespace lookup_harfbuzz_oracle_test {

// Latin words through DejaVu Sans's 'GSUB' (chaining context format 2 in
// 'ccmp', ligatures) and 'GPOS' (class kerning, marks), against HarfBuzz
// with its other features off. The words avoid mark sequences that
// HarfBuzz's normalisation would compose.
TEST(LookupHarfBuzzOracleTest, DejaVuSansWordsShapeAsInHarfBuzz)
{
    test::OpenedFont font(test::readFile(FONTENGINE_DEJAVU_SANS));
    hb_blob_t* blob = hb_blob_create_from_file(FONTENGINE_DEJAVU_SANS);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* hbFont = hb_font_create(face);
    const uint32_t gsub[] = {openTypeTag("ccmp"), openTypeTag("liga")};
    const uint32_t gpos[] = {openTypeTag("kern"), openTypeTag("mark"), openTypeTag("mkmk")};
    // These are switched off so that HarfBuzz is left with the features the engine is asked for
    // below. A length of -1 means the name ends at its null character.
    hb_feature_t off[6];
    const char* offNames[] = {"-calt", "-clig", "-rlig", "-locl", "-curs", "-rclt"};
    for (int k = 0; k < 6; ++k)
        ASSERT_TRUE(hb_feature_from_string(offNames[k], -1, &off[k]));
    // The bytes after j, x and the like are combining accents in UTF-8. The literal is split
    // before "a" because a hex escape takes in as many hex digits as follow, and a is one of them.
    const char* words[] = {"office", "waffle", "fjord", "AVATAR", "Type", "j\xCC\x81" "a", "aj\xCC\x83",
                           "x\xCC\x83" "k", "j\xCC\x81\xCC\x83", "LTA", "yoy", "affix"};
    for (const char* word : words) {
        hb_buffer_t* hbBuffer = hb_buffer_create();
        hb_buffer_add_utf8(hbBuffer, word, -1, 0, -1);
        // Fills in script, direction and language from the text; for these words that gives Latin,
        // left to right, matching the 'latn' tag used for the engine.
        hb_buffer_guess_segment_properties(hbBuffer);
        hb_shape(hbFont, hbBuffer, off, 6);
        unsigned count = 0;
        hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(hbBuffer, &count);
        hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(hbBuffer, &count);

        // The same characters mapped to glyphs one by one, advances from the font.
        std::u16string units;
        for (const char* at = word; *at;) {
            // The lead byte gives the length: below 0x80 one byte, below 0xE0 two, otherwise
            // three. For CC 81 the length is two, and (0xCC & 0x1F) << 6 gives 0x300, with 0x01
            // from the second byte making U+0301. The casts to uint8_t keep bytes above 0x7F from
            // turning negative.
            uint32_t c = uint8_t(*at);
            int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : 3;
            c = length == 1 ? c : length == 2 ? (c & 0x1F) << 6 | (uint8_t(at[1]) & 0x3F)
                                              : (c & 0x0F) << 12 | (uint8_t(at[1]) & 0x3F) << 6 | (uint8_t(at[2]) & 0x3F);
            hb_codepoint_t glyph = 0;
            hb_font_get_nominal_glyph(hbFont, c, &glyph);
            // A glyph id has to fit one UTF-16 unit outside the surrogates, so that decodeUtf16
            // hands back the same number as one element.
            units += char16_t(glyph);
            at += length;
        }
        int32_t error = 0;
        LayoutBuffer* buffer = createLayoutBuffer(&font.client, &error, 0);
        buffer->appendText(reinterpret_cast<const uint16_t*>(units.data()), 0, int32_t(units.size()), decodeUtf16, 0);
        // The returned end covers the run after ligatures and other replacements and becomes the
        // range for positioning.
        int32_t end = applyFeatures(font.font, kGsubTag, openTypeTag("latn"), openTypeTag("dflt"), gsub, 2, buffer, 0,
                                    buffer->count(), 0, buffer->count(), nullptr);
        // Advances are set on the substituted glyphs, since a ligature has its own width. Marks
        // start at zero, because HarfBuzz gives glyphs of the mark class no width and later
        // offsets depend on the advances before them.
        for (int32_t i = 0; i < buffer->count(); ++i) {
            hb_codepoint_t glyph = buffer->element(i).code;
            bool mark = hb_ot_layout_get_glyph_class(face, glyph) == HB_OT_LAYOUT_GLYPH_CLASS_MARK;
            buffer->setPosition(i, 0, 0, mark ? 0 : hb_font_get_glyph_h_advance(hbFont, glyph), 0);
        }
        applyFeatures(font.font, kGposTag, openTypeTag("latn"), openTypeTag("dflt"), gpos, 3, buffer, 0, end, 0, end,
                      nullptr);
        EXPECT_EQ(buffer->error(), 0) << word;
        EXPECT_EQ(unsigned(buffer->count()), count) << word;
        // The count check above does not stop the test, so the loop is bounded by both lengths and
        // never reads past the shorter run.
        for (unsigned k = 0; k < count && k < unsigned(buffer->count()); ++k) {
            int32_t i = int32_t(k);
            EXPECT_EQ(buffer->element(i).code, infos[k].codepoint) << word << " " << k;
            // An hb_font_t is scaled to the font's units per em unless told otherwise, so both
            // sides are in font units and can be compared exactly.
            EXPECT_EQ(buffer->element(i).advance, positions[k].x_advance) << word << " " << k;
            EXPECT_EQ(buffer->placement(i).xOffset, positions[k].x_offset) << word << " " << k;
            EXPECT_EQ(buffer->placement(i).yOffset, positions[k].y_offset) << word << " " << k;
        }
        destroyLayoutBuffer(buffer);
        hb_buffer_destroy(hbBuffer);
    }
    hb_font_destroy(hbFont);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
}

// The fixture's one feature lists its lookups (a to b, b to c, c to d) as
// 2, 0, 1; they run in lookup-list order, so every letter ends as d, where
// the stored order would leave a as c and b as d.
TEST(LookupHarfBuzzOracleTest, AFeatureListingItsLookupsOutOfOrderRunsThemInLookupOrder)
{
    const std::string path = std::string(FONTENGINE_LAYOUT_FIXTURE_DIR) + "/lookuporder.ttf";
    test::OpenedFont font(test::readFile(path));
    // Stops here if the font could not be opened, before its glyphs are used.
    ASSERT_EQ(font.error, 0);
    hb_blob_t* blob = hb_blob_create_from_file(path.c_str());
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* hbFont = hb_font_create(face);
    hb_feature_t feature;
    ASSERT_TRUE(hb_feature_from_string("ss01", -1, &feature));
    const uint32_t features[] = {openTypeTag("ss01")};
    // The two longer words put each letter at different places in the run; the single a needs all
    // three lookups in turn, a to b to c to d.
    for (const char* word : {"abcd", "dcba", "a"}) {
        hb_buffer_t* hbBuffer = hb_buffer_create();
        hb_buffer_add_utf8(hbBuffer, word, -1, 0, -1);
        hb_buffer_guess_segment_properties(hbBuffer);
        hb_shape(hbFont, hbBuffer, &feature, 1);
        unsigned count = 0;
        hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(hbBuffer, &count);

        std::u16string units;
        for (const char* at = word; *at; ++at) {
            hb_codepoint_t glyph = 0;
            hb_font_get_nominal_glyph(hbFont, uint8_t(*at), &glyph);
            units += char16_t(glyph);
        }
        int32_t error = 0;
        LayoutBuffer* buffer = createLayoutBuffer(&font.client, &error, 0);
        buffer->appendText(reinterpret_cast<const uint16_t*>(units.data()), 0, int32_t(units.size()), decodeUtf16, 0);
        applyFeatures(font.font, kGsubTag, openTypeTag("latn"), openTypeTag("dflt"), features, 1, buffer, 0,
                      buffer->count(), 0, buffer->count(), nullptr);
        EXPECT_EQ(buffer->error(), 0) << word;
        // A fatal check, unlike the one for DejaVu Sans, so the loop below can index both runs by
        // the one count.
        ASSERT_EQ(unsigned(buffer->count()), count) << word;
        for (unsigned k = 0; k < count; ++k) {
            // HarfBuzz is held to a fixed glyph first. Comparing only the two engines would also
            // pass if neither of them had changed a letter.
            EXPECT_EQ(infos[k].codepoint, 4u) << word << " " << k; // d
            EXPECT_EQ(buffer->element(int32_t(k)).code, infos[k].codepoint) << word << " " << k;
        }
        destroyLayoutBuffer(buffer);
        hb_buffer_destroy(hbBuffer);
    }
    hb_font_destroy(hbFont);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
}

} // namespace lookup_harfbuzz_oracle_test
} // namespace fontengine
