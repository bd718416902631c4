/*
 * Runs OpenType substitution lookups over short glyph runs and compares the resulting glyphs,
 * range ends and error kinds with expected ones, and for a group of short texts with HarfBuzz's
 * output. The shared fixture loads a font built for these tests; its apply helper puts glyph ids
 * into a fresh layout buffer, runs the requested features and returns the glyphs. The buffer and
 * range end stay in the fixture afterwards, so checks on them have to follow the apply call they
 * concern. Derived fixtures swap in another font file. Script queries, feature queries and
 * ligature carets are asked of the font directly, without a buffer.
 */
#include <gtest/gtest.h>

#include <hb-ot.h>
#include <hb.h>

#include <string>
#include <vector>

#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/unicode/Utf16.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/opentype/LookupEngine.h"
#include "player/text/fontengine/layout/opentype/OpenTypeTables.h"
#include "tests/player/text/fontengine/FontTestSupport.h"

namespace fontengine {
namespace lookup_engine_test {

// Glyph ids of the fixture font (tools/fontengine/make_layout_fixture_fonts.py).
enum Glyph : uint32_t {
    // The ids count up from kA = 1 to kZ = 20, so an entry put in the middle would shift those
    // after it away from the font's glyph order.
    kA = 1, kB, kC, kD, kF, kI, kL, kX, kY, kASmall, kBSmall, kCAlt1, kCAlt2, kFFI, kFI, kFL, kAcute, kGrave,
    kDotBelow, kZ,
};

const uint32_t kLatin = openTypeTag("latn");
const uint32_t kDefault = openTypeTag("dflt");

std::string fixture(const char* name = "lookups.ttf")
{
    return std::string(FONTENGINE_LAYOUT_FIXTURE_DIR) + "/" + name;
}

// Records what it was asked and allows every match.
struct RecordingFilter : LookupFilter {
    // One entry per call, holding indices into the feature list given to applyFeatures, not tags.
    std::vector<std::vector<int32_t>> featurePositions;
    RecordingFilter() : LookupFilter{&RecordingFilter::record} {}
    // A static function because the base holds a plain function pointer; the downcast is valid
    // since the pointer is installed only by this type's constructor.
    static int32_t record(LookupFilter* self, LayoutBuffer*, const int32_t*, int32_t, const int32_t* positions,
                          int32_t count)
    {
        static_cast<RecordingFilter*>(self)->featurePositions.emplace_back(positions, positions + count);
        return 1;
    }
};

// The font is opened in the constructor, so a derived fixture chooses its file by passing a name.
// Each test gets a new fixture object and therefore a newly opened font.
class LookupEngineTest : public ::testing::Test {
protected:
    explicit LookupEngineTest(const char* name = "lookups.ttf") : font(test::readFile(fixture(name))) {}
    void TearDown() override { destroyLayoutBuffer(buffer); }

    std::vector<uint32_t> apply(const std::vector<uint32_t>& glyphs, std::vector<const char*> tags,
                                uint32_t script = kLatin, uint32_t language = kDefault,
                                LookupFilter* filter = nullptr)
    {
        // Frees the buffer of an earlier apply in the same test. On the first call the pointer is
        // still null, as it is in TearDown for tests that never call apply.
        destroyLayoutBuffer(buffer);
        buffer = createLayoutBuffer(&font.client, &error, 0);
        // Glyph ids travel as if they were UTF-16 text. That works because ids this small lie
        // below the surrogates at 0xD800, so each unit decodes to one element whose code is the
        // glyph id.
        std::u16string units(glyphs.begin(), glyphs.end());
        buffer->appendText(reinterpret_cast<const uint16_t*>(units.data()), 0, int32_t(units.size()), decodeUtf16, 0);
        std::vector<uint32_t> features;
        // Packs four characters with the first in the top byte, so "liga" becomes 0x6C696761. The
        // uint8_t casts keep a signed char from spreading its sign bit over the other bytes. A
        // null entry becomes the tag 0.
        for (const char* tag : tags)
            features.push_back(tag ? uint32_t(uint8_t(tag[0])) << 24 | uint32_t(uint8_t(tag[1])) << 16 |
                                         uint32_t(uint8_t(tag[2])) << 8 | uint8_t(tag[3])
                                   : 0);
        // Both ranges span the whole buffer. Substitution can lengthen or shorten the run, so the
        // returned end is kept for comparison with the new length.
        rangeEnd = applyFeatures(font.font, kGsubTag, script, language, features.data(), int32_t(features.size()),
                                 buffer, 0, buffer->count(), 0, buffer->count(), filter);
        std::vector<uint32_t> out;
        for (int32_t i = 0; i < buffer->count(); ++i)
            out.push_back(buffer->element(i).code);
        return out;
    }

    test::OpenedFont font;
    int32_t error = 0;
    LayoutBuffer* buffer = nullptr;
    int32_t rangeEnd = 0;
};

using Glyphs = std::vector<uint32_t>;

struct SubstitutionCase {
    const char* name;
    Glyphs input;
    std::vector<const char*> features;
    Glyphs expected;
    int32_t rangeEnd;
};

TEST_F(LookupEngineTest, SubstitutionsOfEveryBuiltKind)
{
    // The last number is the range end after the length change: "multiple" turns l into f i, so
    // two elements become three, while "ligature f f i" takes four down to two. In the row with
    // liga before ss07, z still ends as ffi: the order of the lookups in the font counts, not the
    // order in which the features are asked for.
    const SubstitutionCase cases[] = {
        {"single by delta", {kA, kB, kC}, {"smcp"}, {kASmall, kBSmall, kC}, 3},
        {"single by list", {kA, kC}, {"ss06"}, {kCAlt2, kA}, 2},
        {"multiple", {kL, kA}, {"ss07"}, {kF, kI, kA}, 3},
        {"multiple then ligature in lookup order", {kZ}, {"liga", "ss07"}, {kFFI}, 1},
        {"alternate takes the first", {kC}, {"salt"}, {kCAlt1}, 1},
        {"ligature f f i", {kF, kF, kI, kA}, {"liga"}, {kFFI, kA}, 2},
        {"ligature f i", {kF, kI}, {"liga"}, {kFI}, 1},
        {"f i does not make f f i", {kA, kF, kI}, {"liga"}, {kA, kFI}, 2},
        {"extension", {kB}, {"ss08"}, {kD}, 1},
        {"lookup order across features", {kX}, {"liga", "ccmp"}, {kA}, 1},
        {"a zero tag is skipped", {kX}, {nullptr, "ccmp"}, {kY}, 1},
        {"language without its own system", {kI}, {"locl"}, {kI}, 1},
    };
    for (const SubstitutionCase& c : cases) {
        // This call has to come first, since the two checks below read the range end and buffer it
        // leaves behind.
        EXPECT_EQ(apply(c.input, c.features), c.expected) << c.name;
        EXPECT_EQ(rangeEnd, c.rangeEnd) << c.name;
        EXPECT_EQ(buffer->error(), 0) << c.name;
    }
}

TEST_F(LookupEngineTest, LanguagesAndScriptsFallBack)
{
    // Only Turkish has its own rule for i here and gives l; German has none and gets the default
    // result, i unchanged.
    EXPECT_EQ(apply({kI}, {"locl"}, kLatin, openTypeTag("TRK ")), (Glyphs{kL}));
    EXPECT_EQ(apply({kI}, {"locl"}, kLatin, openTypeTag("DEU ")), (Glyphs{kI})) << "the default LangSys";
    EXPECT_EQ(apply({kA}, {"smcp"}, openTypeTag("cyrl"), kDefault), (Glyphs{kASmall})) << "'DFLT' stands in";
    EXPECT_TRUE(hasScript(&error, font.font, true, kLatin));
    // The query wants the script itself and ignores the 'DFLT' fallback that let the Cyrillic call
    // above substitute.
    EXPECT_FALSE(hasScript(&error, font.font, true, openTypeTag("cyrl")));
    EXPECT_FALSE(hasScript(&error, font.font, false, kLatin)) << "no 'GPOS'";
    const uint32_t liga = openTypeTag("liga"), unknown = openTypeTag("zzzz");
    EXPECT_EQ(hasFeatures(font.font, &error, kGsubTag, kLatin, kDefault, &liga, 1), 1);
    EXPECT_EQ(hasFeatures(font.font, &error, kGsubTag, kLatin, kDefault, &unknown, 1), 0);
    // Checked before the next call, which sets the error on purpose by passing a feature tag where
    // a table tag belongs.
    EXPECT_EQ(error, 0);
    EXPECT_EQ(hasFeatures(font.font, &error, openTypeTag("kern"), kLatin, kDefault, &liga, 1), 0);
    EXPECT_EQ(errorKindOf(error), ErrorKind::kInvalidArgument);
}

TEST_F(LookupEngineTest, VerticalFormsComeFromTheFeatureListForTrueTypeFaces)
{
    EXPECT_EQ(apply({kA}, {"vert"}), (Glyphs{kZ})) << "'vert' is not in the Latin language system";
    const uint32_t vert = openTypeTag("vert");
    // The query still answers 0, although apply has just substituted through 'vert': it looks at
    // the language system, while applying also finds the feature in the font's feature list.
    EXPECT_EQ(hasFeatures(font.font, &error, kGsubTag, kLatin, kDefault, &vert, 1), 0);
    EXPECT_EQ(apply({kA}, {"vert"}, openTypeTag("grek")), (Glyphs{kZ}));
}

TEST_F(LookupEngineTest, ASharedLookupRunsOnceWithBothFeaturePositions)
{
    RecordingFilter filter;
    // ss01 and ss02 stand at positions 1 and 2 of the request and share the lookup that turns d
    // into c. Running it once per feature would call the filter four times for two elements; smcp
    // at position 0 has no part in the match.
    EXPECT_EQ(apply({kD, kD}, {"smcp", "ss01", "ss02"}, kLatin, kDefault, &filter), (Glyphs{kC, kC}));
    ASSERT_EQ(filter.featurePositions.size(), 2u) << "one call per element, from one run";
    EXPECT_EQ(filter.featurePositions[0], (std::vector<int32_t>{1, 2}));
}

TEST_F(LookupEngineTest, LookupFlagsSkipMarksByClassAttachmentAndSet)
{
    struct Case {
        const char* name;
        const char* feature;
        Glyphs input;
        Glyphs expected;
    };
    // When a lookup skips a glyph inside a match, the glyph is kept and ends up behind the
    // ligature: f, acute, i becomes fi, acute. The paired rows use one feature with two marks, so
    // that the same flag is seen both to skip and to block.
    const Case cases[] = {
        {"without flags a mark blocks", "liga", {kF, kAcute, kI}, {kF, kAcute, kI}},
        {"IgnoreMarks", "ss03", {kF, kAcute, kI}, {kFI, kAcute}},
        {"IgnoreMarks over two marks", "ss03", {kF, kF, kDotBelow, kAcute, kI}, {kFFI, kDotBelow, kAcute}},
        {"IgnoreMarks before the third component", "ss19", {kA, kB, kAcute, kC}, {kFFI, kAcute}},
        {"IgnoreMarks before a third that differs", "ss19", {kA, kB, kAcute, kD}, {kA, kB, kAcute, kD}},
        {"IgnoreBaseGlyphs", "ss15", {kAcute, kB, kGrave}, {kDotBelow, kB}},
        {"IgnoreLigatures", "ss16", {kA, kFI, kC}, {kD, kFI}},
        {"attachment type skips other marks", "ss04", {kF, kDotBelow, kI}, {kFI, kDotBelow}},
        {"attachment type keeps its own", "ss04", {kF, kAcute, kI}, {kF, kAcute, kI}},
        {"filtering set skips marks outside it", "ss05", {kF, kGrave, kI}, {kFI, kGrave}},
        {"filtering set keeps marks inside it", "ss05", {kF, kAcute, kI}, {kF, kAcute, kI}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(apply(c.input, {c.feature}), c.expected) << c.name;
    // Repeats the two-mark row to look at the buffer it leaves. The ffi ligature sits at 0 and its
    // marks at 1 and 2; components count from zero, so marks that stood after the second f carry
    // 1.
    apply({kF, kF, kDotBelow, kAcute, kI}, {"ss03"});
    EXPECT_EQ(buffer->placement(0).componentCount, 3);
    EXPECT_EQ(buffer->placement(1).ligatureComponent, 1) << "marks after the second component";
    EXPECT_EQ(buffer->placement(2).ligatureComponent, 1);
}

TEST_F(LookupEngineTest, MalformedAndUnbuiltLookupsLatchTheirKinds)
{
    // Each apply builds a new buffer, so the error read after it belongs to that run alone. In
    // both cases the glyphs come back as they went in.
    EXPECT_EQ(apply({kX, kA}, {"ss09"}), (Glyphs{kX, kA})) << "an empty sequence keeps the element";
    EXPECT_EQ(errorKindOf(buffer->error()), ErrorKind::kMalformed);
    EXPECT_EQ(apply({kA, kB}, {"ss10"}), (Glyphs{kA, kB})) << "reverse chaining is refused";
    EXPECT_EQ(errorKindOf(buffer->error()), ErrorKind::kUnsupportedFormat);
}

TEST_F(LookupEngineTest, LigatureCaretsOfTheCaretList)
{
    int32_t carets[4] = {};
    // The result is the number of carets the font has for the glyph, not the number written: it
    // stays 2 even when there is room for one. No carets gives 0 without an error, and failure
    // gives -1 with the error set, which is why that case comes last.
    EXPECT_EQ(getLigatureCarets(&error, font.font, kFFI, carets, 4), 2);
    EXPECT_EQ(carets[0], 300);
    EXPECT_EQ(carets[1], 600);
    EXPECT_EQ(getLigatureCarets(&error, font.font, kFFI, carets, 1), 2) << "only the count when room lacks";
    EXPECT_EQ(getLigatureCarets(&error, font.font, kA, carets, 4), 0);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(getLigatureCarets(&error, font.font, kFL, carets, 4), -1) << "contour points are not read";
    EXPECT_EQ(errorKindOf(error), ErrorKind::kUnsupportedFormat);
}

TEST_F(LookupEngineTest, GrowthStopsAtItsCap)
{
    // A single y goes in and the feature keeps lengthening the run until the limit stops it. The
    // length is checked as an upper bound, 1089 elements, and not as an exact count.
    apply({kY}, {"ss13"});
    EXPECT_EQ(errorKindOf(buffer->error()), ErrorKind::kProcessingLimit);
    EXPECT_EQ(errorModuleOf(buffer->error()), ErrorModule::kLayoutLookups);
    EXPECT_LE(buffer->count(), 64 + 1024 + 1);
}

// Feature tags are looked up in this fixture's own font, so ss12 and ss14 here are the rules of
// recursive.ttf.
class RecursiveLookupTest : public LookupEngineTest {
protected:
    RecursiveLookupTest() : LookupEngineTest("recursive.ttf") {}
};

TEST_F(RecursiveLookupTest, NestingStopsAtEightLevels)
{
    // The nested lookups give up at the limit with d unchanged, and the reason is reported through
    // the buffer's error.
    EXPECT_EQ(apply({kD}, {"ss14"}), (Glyphs{kD}));
    EXPECT_EQ(errorKindOf(buffer->error()), ErrorKind::kProcessingLimit);
    EXPECT_EQ(errorModuleOf(buffer->error()), ErrorModule::kLayoutLookups);
}

TEST_F(RecursiveLookupTest, ASequenceIndexPastTheInputIsMalformed)
{
    EXPECT_EQ(apply({kA, kB}, {"ss12"}), (Glyphs{kA, kB}));
    EXPECT_EQ(errorKindOf(buffer->error()), ErrorKind::kMalformed);
}

TEST_F(LookupEngineTest, BacktrackCoveragesAreReadNearestFirst)
{
    // ss17 compiles to chaining format 1, ss18 to format 3.
    for (const char* feature : {"ss17", "ss18"}) {
        // The glyph to change is c and the context lies before it. Read from c backwards, the
        // nearest glyph must be b and the next a, so a b c matches and b a c does not.
        EXPECT_EQ(apply({kA, kB, kC}, {feature}), (Glyphs{kA, kB, kD})) << feature;
        EXPECT_EQ(apply({kB, kA, kC}, {feature}), (Glyphs{kB, kA, kC})) << feature;
    }
    // Read after the lookups have run, to show that an ordinary font leaves the flag at 0.
    EXPECT_EQ(font.font->oldToolFlag.load(), 0);
}

class OldToolLookupTest : public LookupEngineTest {
protected:
    OldToolLookupTest() : LookupEngineTest("oldtool.ttf") {}
};

TEST_F(OldToolLookupTest, FontsOfTheOldToolKeepBacktrackCoveragesInTextOrder)
{
    // The mirror image of the ordinary font: the same kind of rule now matches b a c and leaves a
    // b c alone.
    EXPECT_EQ(apply({kB, kA, kC}, {"ss18"}), (Glyphs{kB, kA, kD}));
    EXPECT_EQ(apply({kA, kB, kC}, {"ss18"}), (Glyphs{kA, kB, kC}));
    EXPECT_EQ(font.font->oldToolFlag.load(), 1);
    EXPECT_EQ(apply({kA, kB, kC}, {"ss17"}), (Glyphs{kA, kB, kD})) << "format 1 is read as usual";
}

// HarfBuzz applies the same features of the same font.
TEST_F(LookupEngineTest, GlyphsEqualHarfBuzzs)
{
    // Each create call is paired with a destroy at the end of the test; the font keeps a reference
    // to the face and the face to the blob.
    hb_blob_t* blob = hb_blob_create_from_file(fixture().c_str());
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* hbFont = hb_font_create(face);
    struct Case {
        const char* text;
        std::vector<const char*> features;
    };
    const Case cases[] = {{"ffi fi fl", {"liga"}},       {"abcd", {"smcp", "ss01"}},  {"zlx", {"ss07", "liga", "ccmp"}},
                          {"cab", {"salt", "ss06"}},     {"bib", {"ss08", "smcp"}},   {"xac", {"ss11"}},
                          {"bcd dca bca", {"ss11"}},     {"yfiz yfi fiz", {"ss11"}},  {"ab ba abab", {"ss12"}},
                          {"xacd", {"ss11", "ss12"}}};
    for (const Case& c : cases) {
        std::vector<uint32_t> glyphs;
        for (const char* t = c.text; *t; ++t) {
            // A character the font does not map goes in as glyph 0.
            hb_codepoint_t glyph = 0;
            hb_font_get_nominal_glyph(hbFont, hb_codepoint_t(*t), &glyph);
            glyphs.push_back(glyph);
        }
        std::vector<hb_feature_t> hbFeatures;
        // Turns off features HarfBuzz would apply by default, so that only the requested ones
        // differ from plain mapping. The requested tags are appended after these because a later
        // entry wins for the same tag: "-liga" followed by "+liga" leaves it on.
        std::string list = "-liga,-ccmp,-locl,-calt,-clig,-rlig";
        for (const char* tag : c.features)
            list += std::string(",+") + tag;
        for (size_t at = 0; at < list.size();) {
            size_t end = list.find(',', at);
            hb_feature_t feature;
            // For the last piece find returns npos; the length is then larger than what remains
            // and substr cuts it at the end of the string.
            std::string one = list.substr(at, end - at);
            ASSERT_TRUE(hb_feature_from_string(one.c_str(), int(one.size()), &feature));
            hbFeatures.push_back(feature);
            at = end == std::string::npos ? list.size() : end + 1;
        }
        hb_buffer_t* hbBuffer = hb_buffer_create();
        hb_buffer_add_utf8(hbBuffer, c.text, -1, 0, -1);
        // HarfBuzz needs a direction before shaping, and the Latin script matches the script apply
        // uses by default.
        hb_buffer_set_direction(hbBuffer, HB_DIRECTION_LTR);
        hb_buffer_set_script(hbBuffer, HB_SCRIPT_LATIN);
        hb_shape(hbFont, hbBuffer, hbFeatures.data(), unsigned(hbFeatures.size()));
        unsigned count = 0;
        // After shaping, the codepoint field holds a glyph id. The array belongs to the buffer, so
        // the ids are copied out before the buffer is destroyed.
        hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(hbBuffer, &count);
        Glyphs expected;
        for (unsigned k = 0; k < count; ++k)
            expected.push_back(infos[k].codepoint);
        hb_buffer_destroy(hbBuffer);
        EXPECT_EQ(apply(glyphs, c.features), expected) << c.text;
    }
    hb_font_destroy(hbFont);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
}

} // namespace lookup_engine_test
} // namespace fontengine
