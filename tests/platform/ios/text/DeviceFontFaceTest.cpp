/*
 * Checks how a device text object turns a character format into a pixel size, a face and an engine
 * font, and what the face cache keeps afterwards. The size rules are a plain function of their
 * inputs and need no fixture; the rest runs on the shared fixture. The device chooses a face only
 * between begin and endDraw, so tests that expect one from it open that bracket first. Two tests
 * build a new cache for each case, so that an earlier case cannot supply the face. FreeType,
 * reading the same font files, gives the expected metrics and glyph numbers.
 */
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "host/uikit/UIFont.h"
#include "platform/ios/text/CTEFont.h"
#include "player/text/fontengine/font/FontObject.h"
#include "tests/platform/ios/text/DeviceTextFixture.h"

namespace vyr::test {
namespace {

using coreplayer::ECharFormat;
using coreplayer::MATRIX;

// Sets d alone, in 16.16 fixed point, and leaves the other entries at their defaults. The cast
// cuts toward zero: a half is exactly 32768, but a twentieth is 3276 rather than 3276.8.
MATRIX fixedScale(double d)
{
    MATRIX m;
    m.d = int32_t(d * 65536);
    return m;
}

// The sign of the size picks its unit. A positive size counts tenths of a pixel and is cut, so 129
// gives 12; a negative one is a magnitude to be scaled by the matrix. Because a twentieth is
// stored slightly low, 280 * 3276 / 65536 is about 13.997, and it takes rounding to reach 14.
TEST(DeviceFontPixelSize, SizeRulesByVersionAndMatrix)
{
    MATRIX twentieth = fixedScale(1.0 / 20);
    MATRIX half = fixedScale(0.5);
    // The rows scaled by a half tell the two roundings apart. 27 * 0.5 is 13.5, which the float
    // form rounds to the even 14 and the fixed form cuts to 13; 25 * 0.5 is 12.5, which gives 12
    // either way. Turning swf8Rules off at version 8 brings the fixed form back. A size of 1 at a
    // quarter comes to zero, which is raised to 1 at version 8 and left alone at 7.
    const struct {
        const char* what;
        int32_t size;
        bool outlines;
        int32_t version;
        int32_t factor;
        bool swf8Rules;
        MATRIX matrix;
        double pixels;
    } cases[] = {
        {"negative: pixels", -240, false, 10, 0, true, MATRIX{}, 240},
        {"positive: tenths", 120, false, 10, 0, true, MATRIX{}, 12},
        {"tenths toward zero", 129, false, 10, 0, true, MATRIX{}, 12},
        {"twips through the matrix", -280, false, 10, 0, true, twentieth, 14},
        {"outlines from 13 by the factor", -240, true, 13, 4, true, MATRIX{}, 60},
        {"outlines before 13 keep it", -240, true, 12, 4, true, MATRIX{}, 240},
        {"device fonts keep it", -240, false, 13, 4, true, MATRIX{}, 240},
        {"float form rounds", -25, false, 8, 0, true, half, 12},
        {"fixed form truncates up to 7", -25, false, 7, 0, true, half, 12},
        {"float rounds half to even", -27, false, 8, 0, true, half, 14},
        {"fixed without the player's rules", -27, false, 8, 0, false, half, 13},
        {"zero is 1 after 7", -1, false, 8, 0, true, fixedScale(0.25), 1.0},
        {"zero stays up to 7", -1, false, 7, 0, true, fixedScale(0.25), 0},
    };
    for (const auto& c : cases) {
        CTEFont::SizeRules rules;
        rules.outlines = c.outlines;
        rules.swfVersion = c.version;
        // The factor divides the size for outlines from version 13 on: 240 / 4 is 60. A row at
        // version 12, or one without outlines, keeps 240 under the same factor. The rows with
        // factor 0 have no outlines, so they expect no division.
        rules.antialiasFactor = c.factor;
        rules.swf8Rules = c.swf8Rules;
        rules.deviceMatrix = c.matrix;
        EXPECT_EQ(CTEFont::pixelSize(c.size, rules), c.pixels) << c.what;
    }
}

class DeviceFontFaceTest : public DeviceTextFixture {};

TEST_F(DeviceFontFaceTest, ANameListUsesItsFirstNameEvenWhenTheDeviceLacksIt)
{
    device->begin();
    select("No Such Face,Liberation Serif", 12);
    ASSERT_NE(device->face(), nullptr);
    // The system's face stands in for the missing one, which counts as found.
    EXPECT_EQ(device->face()->familyName(), "Helvetica");
    // One entry shows that the second name of the list was not looked up as well. The entry is
    // filed under the name asked for, not under the family that stood in for it.
    ASSERT_EQ(cache->count(), 1);
    EXPECT_EQ(cache->nameAt(0), "No Such Face");
    device->endDraw();
}

// The language counts at version 10 but not at version 5, where language 2 still gives Times New
// Roman. There the legacy break style asks for the Japanese family by itself, even with language
// 1.
TEST_F(DeviceFontFaceTest, WithoutAUsableNameTheLanguageChoosesTheFallbackFamily)
{
    const struct {
        int32_t version;
        int32_t language;
        uint32_t style;
        const char* family;
    } cases[] = {
        {10, 2, 0, "Hiragino Kaku Gothic ProN"},
        {10, 3, 0, "AppleGothic"},
        {10, 4, 0, "Heiti SC"},
        {10, 5, 0, "Heiti TC"},
        {10, 1, 0, "Times New Roman"},
        {10, 0, 0, "Times New Roman"},
        {5, 2, 0, "Times New Roman"},
        {5, 1, ECharFormat::kLegacyBreakFont, "Hiragino Kaku Gothic ProN"},
    };
    for (const auto& c : cases) {
        // A cache of its own for each case makes entry 0 the face this case chose.
        DeviceFaceCache faces(player);
        field->version = c.version;
        field->language = c.language;
        CTEDevice text(field.get(), &faces);
        text.begin();
        ECharFormat format;
        // Bytes that are no UTF-8 name no face.
        format.set("\xff\xfe", -12, c.style, ECharFormat::kOpaqueBlack, c.version);
        text.selectFont(format, c.version);
        ASSERT_EQ(faces.count(), 1) << c.family;
        // The cache files the face under the fallback family, not under the unreadable bytes of
        // the format.
        EXPECT_EQ(faces.nameAt(0), c.family) << c.version << " " << c.language;
        EXPECT_NE(text.face(), nullptr) << c.family;
        text.endDraw();
    }
}

// The order is kept by use, not by creation. After four faces Times New Roman is the oldest, since
// asking for Helvetica again moved it to the front; the fifth face therefore pushes out Times New
// Roman.
TEST_F(DeviceFontFaceTest, TheCacheDropsTheLeastRecentlyUsedOfFiveFaces)
{
    auto faceOf = [&](const char* name) { return CTEFont::findOrCreateUIFont(*cache, name, 12, 0); };
    for (const char* name : {"Helvetica", "Times New Roman", "Courier New", "Arial"})
        ASSERT_NE(faceOf(name), nullptr) << name;
    const int64_t before = host::UIFont::lookupCount();
    ASSERT_NE(faceOf("Helvetica"), nullptr);
    EXPECT_EQ(host::UIFont::lookupCount(), before) << "a cached face asks the device nothing";
    ASSERT_NE(faceOf("Liberation Sans"), nullptr);
    ASSERT_EQ(cache->count(), DeviceFaceCache::kCapacity);
    // Most recently used first. The loop below indexes this list by the cache's count, so a change
    // of kCapacity needs a change here too.
    const std::vector<std::string> expected = {"Liberation Sans", "Helvetica", "Arial", "Courier New"};
    for (int32_t i = 0; i < cache->count(); ++i)
        EXPECT_EQ(cache->nameAt(i), expected[size_t(i)]) << i;
    // Another size or style is another face.
    EXPECT_EQ(cache->find("Arial", 13, 0), nullptr);
    EXPECT_EQ(cache->find("Arial", 12, DeviceFaceCache::kBoldStyle), nullptr);
}

// Two layers are told apart here. Within a bracket the device recognises the format it already
// has; after endDraw that selection is gone, but the face and its engine font come back from the
// cache without a new device lookup.
TEST_F(DeviceFontFaceTest, SelectingTheSameFormatAgainAsksTheDeviceNothing)
{
    device->begin();
    select("_sans", 14);
    ASSERT_TRUE(device->fontSelected());
    const int64_t before = host::UIFont::lookupCount();
    const fontengine::FontObject* engine = device->engineFont();
    select("_sans", 14);
    EXPECT_EQ(host::UIFont::lookupCount(), before);
    EXPECT_EQ(device->engineFont(), engine);
    device->endDraw();
    EXPECT_FALSE(device->fontSelected()) << "the outermost end forgets the selection";
    device->begin();
    select("_sans", 14);
    EXPECT_EQ(host::UIFont::lookupCount(), before) << "the face comes from the player's cache";
    EXPECT_EQ(device->engineFont(), engine);
    device->endDraw();
}

TEST_F(DeviceFontFaceTest, TheRememberedFormatFollowsWhatDrawsDifferently)
{
    device->begin();
    select("_sans", 14);
    ASSERT_NE(cache->rememberedFormat(), nullptr);
    // Sizes in pixels are stored negative, so 14 pixels reads back as -14.
    EXPECT_EQ(cache->rememberedFormat()->size, -14);
    select("_sans", 20, ECharFormat::kBold);
    EXPECT_EQ(cache->rememberedFormat()->size, -20);
    EXPECT_EQ(cache->rememberedFormat()->styleFlags, ECharFormat::kBold);
    device->endDraw();
}

// The format is accepted and its pixel size worked out even with no bracket open; just the face
// stays null. Callers therefore cannot take fontSelected() as proof that there is a face.
TEST_F(DeviceFontFaceTest, OutsideADeviceBracketNoFaceIsChosen)
{
    select("_sans", 14);
    EXPECT_TRUE(device->fontSelected());
    EXPECT_EQ(device->face(), nullptr);
    EXPECT_EQ(device->pixelSize(), 14);
}

// FreeType's reading of the same file: the judge of the device's metrics.
struct FreeTypeFace {
    // The results of both calls are ignored: a file that cannot be opened leaves face null, and
    // the user of the struct must check for that before reading it.
    explicit FreeTypeFace(const char* path)
    {
        FT_Init_FreeType(&library);
        FT_New_Face(library, path, 0, &face);
    }
    ~FreeTypeFace()
    {
        // The face goes first, because releasing the library also destroys the faces still open in
        // it.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

TEST_F(DeviceFontFaceTest, MetricsAndEngineFontsOfTheGenericFamilies)
{
    const struct {
        const char* name;
        uint32_t style;
        const char* file;
        const char* family;
    } cases[] = {
        {"_sans", 0, TEXT_LIBERATION_SANS, "Helvetica"},
        {"_serif", 0, TEXT_LIBERATION_SERIF, "Times New Roman"},
        {"Liberation Sans", 0, TEXT_LIBERATION_SANS, "Liberation Sans"},
        {"_sans", ECharFormat::kBold, "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf", "Helvetica"},
    };
    for (const auto& c : cases) {
        FreeTypeFace judge(c.file);
        ASSERT_NE(judge.face, nullptr) << c.file;
        for (int32_t pixels : {12, 24}) {
            // A new cache and device for each size keep the 12 pixel face from being found again
            // at 24.
            DeviceFaceCache faces(player);
            CTEDevice text(field.get(), &faces);
            text.begin();
            text.selectFont(formatOf(c.name, pixels, c.style), 10);
            ASSERT_NE(text.face(), nullptr) << c.name;
            EXPECT_EQ(text.face()->familyName(), c.family) << c.name;
            const double em = judge.face->units_per_EM;
            // Starting at -1 shows that getMetrics wrote each value.
            int32_t ascent = -1, descent = -1, halfExtent = -1;
            text.getMetrics(ascent, descent, halfExtent);
            // Ascent and descent are each cut to whole pixels on their own: 1800 units in an em of
            // 2048 at 12 pixels are 10.5, reported as 10. FreeType's descender is negative below
            // the baseline, hence the changed sign for the device's positive descent.
            EXPECT_EQ(ascent, int32_t(judge.face->ascender * pixels / em)) << c.name << " " << pixels;
            EXPECT_EQ(descent, int32_t(-judge.face->descender * pixels / em)) << c.name << " " << pixels;
            EXPECT_EQ(halfExtent, pixels) << c.name;
            ASSERT_NE(text.engineFont(), nullptr) << c.name;
            EXPECT_EQ(int64_t(fontengine::getUnitsPerEm(text.engineFont())), int64_t(em)) << c.name;
            EXPECT_EQ(text.engineFont()->glyphCount, judge.face->num_glyphs) << c.name;
            int32_t error = 0;
            const uint32_t glyph = text.engineFont()->characterMap.glyphForChar(&error, 'g');
            EXPECT_EQ(glyph, FT_Get_Char_Index(judge.face, 'g')) << c.name;
            text.endDraw();
        }
    }
}

TEST_F(DeviceFontFaceTest, AFamilyExistsOnlyWhenTheDeviceHasIt)
{
    const struct {
        const char* name;
        bool exists;
    } cases[] = {
        {"_sans", true},
        {"_typewriter", true},
        {"Times New Roman", true},
        {"Liberation Sans", true},
        {"DejaVu Sans", true},
        {"No Such Family", false},
        {"\xff", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(deviceFontExists(c.name), c.exists) << c.name;
}

TEST_F(DeviceFontFaceTest, TheFamilyListHidesTheSystemsOwnFamilies)
{
    std::vector<std::string> names;
    EXPECT_TRUE(listDeviceFontFamilies(names));
    for (const char* family : {"Helvetica", "Times New Roman", "Liberation Sans", "DejaVu Sans"})
        EXPECT_NE(std::find(names.begin(), names.end(), family), names.end()) << family;
    std::vector<std::string> visible;
    // Names that begin with a dot are left out, and a longer name is cut to 256 characters instead
    // of being dropped, so two of the four remain, in their order.
    appendVisibleFamilies({".SF UI Text", "Helvetica", ".Hidden", std::string(300, 'x')}, visible);
    ASSERT_EQ(visible.size(), 2u);
    EXPECT_EQ(visible[0], "Helvetica");
    EXPECT_EQ(visible[1].size(), 256u);
}

} // namespace
} // namespace vyr::test
