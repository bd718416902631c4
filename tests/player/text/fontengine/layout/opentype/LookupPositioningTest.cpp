/*
 * Runs OpenType positioning lookups over short glyph runs and checks offsets and advances, first
 * against worked-out values and then against HarfBuzz. The fixture is used in a fixed order: fill
 * builds a new buffer with a uniform advance, position applies the features, and places reads the
 * result back. A test that needs a special state, such as a ligature component or a cluster start,
 * sets it between fill and position, because fill discards the earlier buffer. No substitution
 * runs here, so ligatures and marks are put in directly by glyph id.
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
namespace lookup_positioning_test {

// The explicit values jump over glyphs these tests do not use, so that the ids still agree with
// the font: kFI is 15 and the marks are 17 to 19.
enum Glyph : uint32_t {
    kA = 1, kB, kC, kD, kF, kI, kL, kX, kY, kFI = 15, kAcute = 17, kGrave, kDotBelow, kZ,
};
// The starting advance of each element, so an expected 620 means the lookup added 20 and 550 that
// it took away 50.
constexpr int32_t kAdvance = 600;

std::string positionsFont() { return std::string(FONTENGINE_LAYOUT_FIXTURE_DIR) + "/positions.ttf"; }

// x offset, y offset, x advance, y advance.
using Place = std::vector<int32_t>;

class LookupPositioningTest : public ::testing::Test {
protected:
    LookupPositioningTest() : font(test::readFile(positionsFont())) {}
    void TearDown() override { destroyLayoutBuffer(buffer); }

    // Marks need this helper's advances as well as kerning does, because an attached glyph is
    // moved back over the advances before it. The level is written to each element's flags; an odd
    // level means right to left.
    void fill(const std::vector<uint32_t>& glyphs, int32_t level = 0)
    {
        // The pointer is null on the first call of a test and holds the previous buffer on later
        // ones.
        destroyLayoutBuffer(buffer);
        buffer = createLayoutBuffer(&font.client, &error, level);
        std::u16string units(glyphs.begin(), glyphs.end());
        buffer->appendText(reinterpret_cast<const uint16_t*>(units.data()), 0, int32_t(units.size()), decodeUtf16, 0);
        for (int32_t i = 0; i < buffer->count(); ++i) {
            buffer->setPosition(i, 0, 0, kAdvance, 0);
            buffer->element(i).flags |= uint32_t(level) << element_flags::kLevelShift;
        }
    }
    void position(std::vector<const char*> tags)
    {
        std::vector<uint32_t> features;
        for (const char* tag : tags)
            features.push_back(uint32_t(uint8_t(tag[0])) << 24 | uint32_t(uint8_t(tag[1])) << 16 |
                               uint32_t(uint8_t(tag[2])) << 8 | uint8_t(tag[3]));
        applyFeatures(font.font, kGposTag, openTypeTag("latn"), openTypeTag("dflt"), features.data(),
                      int32_t(features.size()), buffer, 0, buffer->count(), 0, buffer->count(), nullptr);
    }
    // The x advance is kept on the element and the other three values on its placement, so both
    // are read to build a row.
    std::vector<Place> places() const
    {
        std::vector<Place> out;
        for (int32_t i = 0; i < buffer->count(); ++i) {
            const ElementPlacement& p = buffer->placement(i);
            out.push_back({p.xOffset, p.yOffset, buffer->element(i).advance, p.yAdvance});
        }
        return out;
    }

    test::OpenedFont font;
    int32_t error = 0;
    LayoutBuffer* buffer = nullptr;
};

// Expects one row per input glyph, in the same order, since positioning does not change the length
// of the run.
struct PlacementCase {
    const char* name;
    std::vector<uint32_t> glyphs;
    std::vector<const char*> features;
    std::vector<Place> expected;
};

TEST_F(LookupPositioningTest, ValueRecordsPairsAndAttachments)
{
    // A mark's x offset is the base anchor minus the mark anchor, less the advances between the
    // two. For a and acute that is 300 - 250 - 600 = -550; with another mark in between, a further
    // 600 comes off and gives -1150. In "mark to mark" the second acute keeps the x of the first,
    // -550 - 600, and sits 200 higher, -50 + 200 = 150. In the first pair row b is used twice: as
    // the second glyph after a, which loses 50, and as the first before the next a, losing 30
    // itself.
    const PlacementCase cases[] = {
        {"single", {kA, kB}, {"ss01"}, {{10, 0, 620, 0}, {5, 5, 600, 0}}},
        {"pair without a second value goes on at the second", {kA, kB, kA}, {"ss02"},
         {{0, 0, 550, 0}, {0, 0, 570, 0}, {0, 0, 600, 0}}},
        {"pair with both values", {kA, kC}, {"ss03"}, {{0, 0, 590, 0}, {0, 0, 605, 0}}},
        {"pair by classes", {kC, kA, kD, kB}, {"ss04"},
         {{0, 0, 520, 0}, {0, 0, 600, 0}, {0, 0, 520, 0}, {0, 0, 600, 0}}},
        {"pair by classes with both values", {kC, kA, kX, kB}, {"ss06"},
         {{0, 0, 580, 0}, {0, 0, 615, 0}, {0, 0, 595, 0}, {0, 0, 625, 0}}},
        {"a pair of classes without values ends its lookup", {kC, kX, kD, kX, kD, kA}, {"ss07"},
         {{0, 0, 600, 0}, {0, 0, 600, 0}, {0, 0, 600, 0}, {0, 0, 600, 0}, {0, 0, 540, 0}, {0, 0, 600, 0}}},
        {"extension", {kZ}, {"ss05"}, {{0, 0, 670, 0}}},
        {"mark to base", {kA, kAcute}, {"mark"}, {{0, 0, 600, 0}, {-550, -50, 600, 0}}},
        {"mark below", {kA, kDotBelow}, {"mark"}, {{0, 0, 600, 0}, {-550, -50, 600, 0}}},
        {"mark to base over a mark", {kA, kDotBelow, kAcute}, {"mark"},
         {{0, 0, 600, 0}, {-550, -50, 600, 0}, {-1150, -50, 600, 0}}},
        {"mark to mark", {kA, kAcute, kAcute}, {"mark", "mkmk"},
         {{0, 0, 600, 0}, {-550, -50, 600, 0}, {-1150, 150, 600, 0}}},
        {"cursive", {kX, kY}, {"curs"}, {{0, 0, 600, 100}, {-10, -50, 590, -50}}},
    };
    for (const PlacementCase& c : cases) {
        // A new buffer for each case, so neither positions nor errors carry over from the one
        // before.
        fill(c.glyphs);
        position(c.features);
        EXPECT_EQ(places(), c.expected) << c.name;
        EXPECT_EQ(buffer->error(), 0) << c.name;
    }
}

TEST_F(LookupPositioningTest, OddLevelsPlaceFromTheOtherSide)
{
    fill({kX, kY}, 1);
    position({"curs"});
    // At level 0 the same pair leaves x in place and moves y; here the offsets fall on x and y
    // stays at zero.
    EXPECT_EQ(places(), (std::vector<Place>{{-600, -100, 0, 100}, {0, 0, 10, 50}}));
    fill({kA, kAcute}, 1);
    position({"mark"});
    // The same anchors as at level 0, but the 600 is added instead of taken off, giving 650 where
    // the left-to-right case has -550.
    EXPECT_EQ(places()[1], (Place{300 - 250 + 600, -50, 600, 0}));
    EXPECT_TRUE(buffer->boundary(1) & boundary_bits::kPositioned);
}

TEST_F(LookupPositioningTest, MarksOnALigatureTakeTheirComponentsAnchor)
{
    for (uint16_t component : {0, 1, 2}) {
        fill({kFI, kAcute});
        // Substitution would normally record which component a mark belongs to. The ligature is
        // put in by hand here, so the component is set by hand too, after fill and before
        // position.
        buffer->setPlacementField(1, &ElementPlacement::ligatureComponent, component);
        position({"mark"});
        // Component 0 uses the anchor at x 150, giving 150 - 250 - 600 = -700, and component 1 the
        // one at 450, giving -400 with y 20. Index 2 lies past the two components of fi, and the
        // mark keeps its starting position.
        Place expected = component == 0   ? Place{150 - 250 - 600, 0, 600, 0}
                         : component == 1 ? Place{450 - 250 - 600, 20, 600, 0}
                                          : Place{0, 0, 600, 0};
        EXPECT_EQ(places()[1], expected) << component;
    }
}

TEST_F(LookupPositioningTest, MarksThatStartAClusterAreLeftAlone)
{
    fill({kA, kAcute});
    // With the mark starting a cluster of its own, it does not attach to the a before it; without
    // these bits the same run gives -550 and -50.
    buffer->boundary(0) |= boundary_bits::kClusterStart;
    buffer->boundary(1) |= boundary_bits::kClusterStart;
    position({"mark"});
    EXPECT_EQ(places()[1], (Place{0, 0, 600, 0}));
}

// HarfBuzz's kerning and mark offsets for the same font, its other default
// features off.
TEST_F(LookupPositioningTest, KerningAndMarkOffsetsEqualHarfBuzzs)
{
    hb_blob_t* blob = hb_blob_create_from_file(positionsFont().c_str());
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* hbFont = hb_font_create(face);
    struct Case {
        const char* text;
        std::vector<const char*> features;
    };
    const Case cases[] = {{"abac", {"ss02"}},
                          {"cadb", {"ss04"}},
                          {"caxb", {"ss06"}},
                          {"cxdxda", {"ss07"}},
                          {"a\xCC\x81" "b\xCC\xA3", {"mark"}},
                          {"a\xCC\xA3\xCC\x81" "c", {"mark"}},
                          {"ab", {"ss01", "ss03"}}};
    for (const Case& c : cases) {
        // The features named here are switched off first and the case's own tags appended after
        // them, since HarfBuzz lets the later entry win for a repeated tag.
        std::string list = "-mark,-mkmk,-curs,-kern,-ccmp,-liga";
        for (const char* tag : c.features)
            list += std::string(",+") + tag;
        std::vector<hb_feature_t> hbFeatures;
        for (size_t at = 0; at < list.size();) {
            size_t end = list.find(',', at);
            // The last piece has no comma after it and runs to the end of the string.
            std::string one = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
            hb_feature_t feature;
            ASSERT_TRUE(hb_feature_from_string(one.c_str(), int(one.size()), &feature));
            hbFeatures.push_back(feature);
            at = end == std::string::npos ? list.size() : end + 1;
        }
        hb_buffer_t* hbBuffer = hb_buffer_create();
        hb_buffer_add_utf8(hbBuffer, c.text, -1, 0, -1);
        hb_buffer_set_direction(hbBuffer, HB_DIRECTION_LTR);
        hb_buffer_set_script(hbBuffer, HB_SCRIPT_LATIN);
        hb_shape(hbFont, hbBuffer, hbFeatures.data(), unsigned(hbFeatures.size()));
        unsigned count = 0;
        hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(hbBuffer, &count);
        hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(hbBuffer, &count);
        // The engine is given the glyphs HarfBuzz ended up with, so a difference below can only
        // come from positioning and not from character mapping.
        std::vector<uint32_t> glyphs;
        for (unsigned k = 0; k < count; ++k)
            glyphs.push_back(infos[k].codepoint);
        fill(glyphs);
        // Marks take no advance, as HarfBuzz gives them none.
        for (unsigned k = 0; k < count; ++k) {
            // The three mark ids are consecutive, so a range check finds them. It has to follow
            // fill, which gives marks 600 as well. With zero advances a second mark is moved back
            // over the base alone: 300 - 250 - 600 = -550, not -1150.
            if (glyphs[k] >= kAcute && glyphs[k] <= kDotBelow)
                buffer->element(int32_t(k)).advance = 0;
        }
        position(c.features);
        for (unsigned k = 0; k < count; ++k) {
            const ElementPlacement& ours = buffer->placement(int32_t(k));
            EXPECT_EQ(ours.xOffset, positions[k].x_offset) << c.text << " " << k;
            EXPECT_EQ(ours.yOffset, positions[k].y_offset) << c.text << " " << k;
            EXPECT_EQ(buffer->element(int32_t(k)).advance, positions[k].x_advance) << c.text << " " << k;
        }
        // Released only after the comparisons, because the glyph and position arrays belong to
        // this buffer.
        hb_buffer_destroy(hbBuffer);
    }
    hb_font_destroy(hbFont);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
}

} // namespace lookup_positioning_test
} // namespace fontengine
