// Runs of text measured in a movie's embedded fonts: advances on both em
// squares, small-text snapping, kerning with the character after the run,
// letter spacing by content version, missing glyphs, the font's metrics,
// broken layouts and the look-up by name; DejaVu Sans measured against
// FreeType's advances of the same glyphs.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerMovie.h"
#include "player/display/DisplayList.h"
#include "player/swf/TagTestSupport.h"
#include "player/text/device/DeviceField.h"
#include "player/text/device/EChar.h"
#include "player/text/device/EDevice.h"

namespace coreplayer::test {
namespace {

// The field of a movie, with its rules' version and its letter-spacing scale
// (twips as they are: outline fonts).
class MovieField final : public DeviceField {
public:
    // The movie must not be null, because corePlayer() reads the player through it.
    MovieField(ScriptPlayer* movie, int32_t version) : m_movie(movie), m_version(version) {}
    bool usesOutlines() const override { return true; }
    int32_t contentSwfVersion() override { return m_version; }
    // Twips pass through unscaled, so a letter spacing of 20 adds exactly 20 to an expected width.
    int32_t twipsToDevice(int32_t value, bool) override { return value; }
    ScriptPlayer* ownerMovie() const override { return m_movie; }
    CorePlayer* corePlayer() const override { return m_movie->player(); }
    const MATRIX& deviceMatrix() const override { return m_deviceMatrix; }
    SRECT recordBounds() const override { return {}; }
    DisplayList* displayList() const override { return nullptr; }
    bool ownerIsClipLayer() const override { return false; }

private:
    ScriptPlayer* m_movie;
    int32_t m_version;
    MATRIX m_deviceMatrix;
};

// One cell is made for each UTF-16 unit, with the other two members zero.
std::vector<EChar> cellsOf(const std::u16string& text)
{
    std::vector<EChar> cells;
    for (const char16_t unit : text)
        cells.push_back({uint16_t(unit), 0, 0});
    return cells;
}

// Glyphs 'a' and 'b' of the advance, kerned by the adjustment; 'z' absent.
std::string twoGlyphFont(int32_t version, int32_t advance, int32_t kerning, bool smallText = false)
{
    // The font is character 1 of its movie, and the order of the glyph lines gives the indices:
    // 'a' is glyph 0 and 'b' is glyph 1. The ascent and descent are written for the 20480-unit em
    // square of version 3, whichever version is asked for.
    return "font 1 version " + std::to_string(version) + " name \"F\"" + (smallText ? " small_text" : "")
        + " layout ascent 16384 descent 4096\n  glyph 97 advance " + std::to_string(advance) + "\n  glyph 98 advance "
        + std::to_string(advance) + "\n  kerning 97 98 " + std::to_string(kerning) + "\nend\n";
}

class EmbeddedRunTest : public TagFixture {
protected:
    void SetUp() override
    {
        TagFixture::SetUp();
        // The list is made from the player, so the base class has to be set up first.
        list = hold(DisplayList::create(player));
    }

    // The movie of the definitions with its first frame's tags run.
    ScriptPlayer* movieOf(const std::string& definitions, int32_t version)
    {
        // The definitions come before the "frame" line, so the font is already defined when the
        // first frame is shown.
        return startOn(list, "movie version " + std::to_string(version) + "\n" + definitions + "frame\n", false);
    }

    // The width of the run in font "F" of the definitions at the size, with
    // the next character after it.
    double measure(const std::string& fonts, int32_t version, const std::u16string& run, char16_t next = 0,
                   int32_t size = -240, uint32_t style = 0, int32_t spacing = 0)
    {
        // Every call starts a new movie, so a case cannot find a font that an earlier case defined
        // under the same name "F" in its own movie.
        ScriptPlayer* movie = movieOf(fonts, version);
        field = std::make_unique<MovieField>(movie, version);
        device.reset(EDevice::create(field.get()));
        ECharFormat format;
        format.set("F", size, style, 0xff000000, version);
        format.letterSpacing = spacing;
        device->begin();
        // The font is selected inside the bracket and before the run is measured, because
        // measureRun() takes no format of its own.
        device->selectFont(format, version);
        const std::vector<EChar> cells = cellsOf(run);
        const EChar after{uint16_t(next), 0, 0};
        // A next character of 0 means that nothing follows the run, and the device then gets a
        // null pointer. The character after the run is not counted in the size; it can change the
        // width through kerning alone.
        const double width = device->measureRun(cells.data(), next ? &after : nullptr, int32_t(cells.size()), &lastKerning);
        device->endDraw();
        return width;
    }

    DisplayList* list = nullptr;
    std::unique_ptr<MovieField> field;
    // Declared after the field, so it is destroyed before the field it was created on. It also
    // outlives measure(), which lets a test go on asking the device with the font still selected.
    std::unique_ptr<EDevice> device;
    // Written by measureRun() on each call of measure(), so it holds the kerning of the latest
    // run.
    int32_t lastKerning = 0;
};

TEST_F(EmbeddedRunTest, RunsAdvanceBySizeOverTheEmSquare)
{
    struct Case {
        const char* name;
        std::string font;
        int32_t version;
        std::u16string run;
        char16_t next;
        uint32_t style;
        int32_t spacing;
        double width;
    };
    // An advance becomes twips as advance * 240 / em, with an em of 20480 for version 3 and 1024
    // for version 2. So 3499 gives 41, which small text takes up to 60, the next multiple of 20.
    // The kerning of -2048 gives -24: "ab" is 480 - 24 = 456, and "a" before 'b' is 240 - 24 =
    // 216. Spacing follows the last glyph too, so "aa" is 2 * (240 + 20) = 520, and "aza" is the
    // same because 'z' adds neither an advance nor its spacing.
    const Case cases[] = {
        {"DefineFont3 em", twoGlyphFont(3, 20480, 0), 10, u"a", 0, 0, 0, 240},
        {"DefineFont2 em", twoGlyphFont(2, 1024, 0), 10, u"a", 0, 0, 0, 240},
        {"small text snaps up", twoGlyphFont(3, 3499, 0, true), 8, u"a", 0, 0, 0, 60},
        {"small text snaps from 7", twoGlyphFont(3, 3499, 0, true), 7, u"a", 0, 0, 0, 60},
        {"small text before 7", twoGlyphFont(3, 3499, 0, true), 6, u"a", 0, 0, 0, 41},
        {"kerned inside the run", twoGlyphFont(3, 20480, -2048), 8, u"ab", 0, ECharFormat::kKerning, 0, 456},
        {"kerned with the next", twoGlyphFont(3, 20480, -2048), 8, u"a", u'b', ECharFormat::kKerning, 0, 216},
        {"kerning needs 8", twoGlyphFont(3, 20480, -2048), 7, u"a", u'b', ECharFormat::kKerning, 0, 240},
        {"kerning needs the flag", twoGlyphFont(3, 20480, -2048), 8, u"a", u'b', 0, 0, 240},
        {"spacing from 8", twoGlyphFont(3, 20480, 0), 8, u"aa", 0, 0, 20, 520},
        {"no spacing in 7", twoGlyphFont(3, 20480, 0), 7, u"aa", 0, 0, 20, 480},
        {"missing glyph adds nothing", twoGlyphFont(3, 20480, 0), 10, u"aza", 0, 0, 20, 520},
    };
    for (const Case& c : cases)
        EXPECT_EQ(measure(c.font, c.version, c.run, c.next, -240, c.style, c.spacing), c.width) << c.name;
}

TEST_F(EmbeddedRunTest, GlyphsAreFoundInTheCodeTable)
{
    // Called for what it leaves behind: a device on a movie that holds the font. The width itself
    // is checked elsewhere.
    measure(twoGlyphFont(3, 20480, 0), 10, u"a");
    ECharFormat format;
    format.set("F", -240, 0, 0xff000000, 10);
    const std::vector<EChar> cells = cellsOf(u"bza");
    // The answer keeps one entry for each cell, in the order of the run, and a character without a
    // glyph holds its place with kNoGlyph.
    EXPECT_EQ(device->mapGlyphs(format, cells.data(), 3), (std::vector<uint16_t>{1, EDevice::kNoGlyph, 0}));
    EXPECT_TRUE(device->mapGlyphs(format, cells.data(), 0).empty());
}

TEST_F(EmbeddedRunTest, TheLastKerningIsReportedScaled)
{
    measure(twoGlyphFont(3, 20480, -2048), 8, u"a", u'b', -240, ECharFormat::kKerning);
    // The adjustment of -2048 scales to -24 at this size and is reported with its sign turned: it
    // is the amount taken off the width, 240 - 24 = 216.
    EXPECT_EQ(lastKerning, 24);
}

TEST_F(EmbeddedRunTest, MetricsAreReadAfterTheCodeTable)
{
    measure(twoGlyphFont(3, 20480, 0), 10, u"a");
    // A second bracket on the same device selects no font, so the metrics are those of the font
    // that measure() selected.
    device->begin();
    int32_t ascent = 0, descent = 0, halfExtent = 0;
    device->getMetrics(ascent, descent, halfExtent);
    device->endDraw();
    // 16384 * 240 / 20480 is 192 and 4096 * 240 / 20480 is 48; the two together fill the height of
    // 240, and the half extent is 120.
    EXPECT_EQ(ascent, 192);
    EXPECT_EQ(descent, 48);
    EXPECT_EQ(halfExtent, 120);
}

TEST_F(EmbeddedRunTest, AnUnknownNameMeasuresNothing)
{
    ScriptPlayer* movie = movieOf(twoGlyphFont(3, 20480, 0), 10);
    MovieField movieField(movie, 10);
    std::unique_ptr<EDevice> plain(EDevice::create(&movieField));
    ECharFormat format;
    format.set("Other", -240, 0, 0xff000000, 10);
    const std::vector<EChar> cells = cellsOf(u"ab");
    plain->begin();
    plain->selectFont(format, 10);
    // The movie does hold a font with both glyphs, so a width of 0 shows that a wrong name does
    // not fall back on it. The last argument may be null when the kerning is not wanted.
    EXPECT_EQ(plain->measureRun(cells.data(), nullptr, 2, nullptr), 0);
    plain->endDraw();
}

// A movie on the player's list of loaded movies.
class LoadedMovie final : public PlayerMovie {
public:
    // The object only carries the script player for the list. The test keeps it on the stack, so
    // release() and unload() do nothing.
    explicit LoadedMovie(ScriptPlayer* movie) : m_movie(movie) {}
    bool isLoaded() const override { return true; }
    void unload() override {}
    const char* url() const override { return nullptr; }
    SecurityContext* securityContext() const override { return nullptr; }
    void release() override {}
    ScriptPlayer* loadedMovie() override { return m_movie; }

private:
    ScriptPlayer* m_movie;
};

TEST_F(EmbeddedRunTest, AFontMissingInTheFieldsMovieIsFoundInTheOtherLoadedMovies)
{
    ScriptPlayer* fonts = movieOf(twoGlyphFont(3, 20480, 0), 10);
    // The field's own movie defines no font, so the name can be found through the list of loaded
    // movies alone.
    ScriptPlayer* own = movieOf("", 10);
    MovieField ownField(own, 10);
    ECharFormat format;
    format.set("F", -240, 0, 0xff000000, 10);
    const std::vector<EChar> cells = cellsOf(u"ab");
    // Each call makes a new device, so the second measurement cannot reuse what the first one
    // looked up and failed to find.
    auto widthInOwnMovie = [&] {
        std::unique_ptr<EDevice> device(EDevice::create(&ownField));
        device->begin();
        device->selectFont(format, 10);
        const double width = device->measureRun(cells.data(), nullptr, 2, nullptr);
        device->endDraw();
        return width;
    };
    EXPECT_EQ(widthInOwnMovie(), 0) << "no other movie is loaded";
    LoadedMovie first(own), second(fonts);
    // The field's own movie heads the list and the movie with the font comes second, so the search
    // has to go past the first entry.
    first.nextMovie = &second;
    player->setMovies(&first);
    // Two glyphs of 240 twips each, now taken from the other movie's font.
    EXPECT_EQ(widthInOwnMovie(), 480);
    // The list points at two objects on this function's stack, so the player has to let go of it
    // before they are destroyed.
    player->setMovies(nullptr);
}

// The name found in the movie may stand for an import of another movie's
// font: the placeholders are followed to the font.
TEST_F(EmbeddedRunTest, AnImportedFontsPlaceholdersAreFollowed)
{
    ScriptPlayer* fonts = movieOf(twoGlyphFont(3, 20480, 0), 10);
    ScriptPlayer* own = movieOf("", 10);
    // The chain has two links: the name "F" leads to character 8, that to character 7, and that to
    // character 1 of the other movie, which is the font. Following one placeholder would stop at
    // character 7 and measure nothing.
    SCharacter* second = own->createCharacter(7);
    second->kind = SCharacter::kImportPlaceholder;
    second->importTarget = fonts->findCharacter(1);
    SCharacter* first = own->createCharacter(8);
    first->kind = SCharacter::kImportPlaceholder;
    first->importTarget = second;
    // Registered by hand because no tag of this movie names the font. Were this to fail, the width
    // below would say nothing about placeholders.
    ASSERT_TRUE(own->registerFontName("F", 0, first));
    MovieField ownField(own, 10);
    std::unique_ptr<EDevice> device(EDevice::create(&ownField));
    ECharFormat format;
    format.set("F", -240, 0, 0xff000000, 10);
    const std::vector<EChar> cells = cellsOf(u"ab");
    device->begin();
    device->selectFont(format, 10);
    EXPECT_EQ(device->measureRun(cells.data(), nullptr, 2, nullptr), 480);
    device->endDraw();
}

TEST_F(EmbeddedRunTest, AStyleMissingInTheMovieIsFoundThroughTheFallbackFromVersion9)
{
    // The one font is bold, so a request for italic has no exact match, while the request for bold
    // does.
    const std::string boldFont = "font 1 version 3 name \"F\" bold layout\n  glyph 97 advance 20480\nend\n";
    EXPECT_EQ(measure(boldFont, 9, u"a", 0, -240, ECharFormat::kItalic), 240);
    EXPECT_EQ(measure(boldFont, 10, u"a", 0, -240, ECharFormat::kBold), 240);
    // The same request that finds the bold font at version 9 finds nothing at version 8.
    EXPECT_EQ(measure(boldFont, 8, u"a", 0, -240, ECharFormat::kItalic), 0);
}

// A DefineFont3 of one empty glyph whose code table would start past its
// data (offset 0x7fff of 6 bytes).
const char* kCodeTablePastTheData = "tag 75 hex:0100" "80" "01" "0146" "0100" "0400" "ff7f" "1000";

TEST_F(EmbeddedRunTest, ALayoutPastTheDataSetsTheAbortingFlagWithoutACrash)
{
    ScriptPlayer* movie = movieOf(std::string(kCodeTablePastTheData) + "\n", 10);
    EXPECT_TRUE(player->life().aborting) << "the font tag itself found the layout broken";
    // Cleared so that the check at the end of the test sees the flag raised by the device's own
    // reading of the layout, and not the one left by the tag.
    player->setAborting(false);
    MovieField movieField(movie, 10);
    std::unique_ptr<EDevice> plain(EDevice::create(&movieField));
    ECharFormat format;
    format.set("F", -240, 0, 0xff000000, 10);
    const std::vector<EChar> cells = cellsOf(u"a");
    plain->begin();
    plain->selectFont(format, 10);
    EXPECT_EQ(plain->measureRun(cells.data(), nullptr, 1, nullptr), 0);
    // Started at 1 so that a getMetrics() that leaves its arguments untouched would fail the check
    // for zeros below.
    int32_t ascent = 1, descent = 1, halfExtent = 1;
    plain->getMetrics(ascent, descent, halfExtent);
    plain->endDraw();
    EXPECT_EQ(ascent + descent + halfExtent, 0);
    EXPECT_TRUE(player->life().aborting);
}

TEST_F(EmbeddedRunTest, ANamePastTheTagsEndSetsTheAbortingFlag)
{
    // A DefineFont2 whose name claims 50 bytes of the 1 left.
    movieOf("tag 48 hex:0100" "00" "01" "32" "41\n", 10);
    // No device is made here: running the tag is enough to raise the flag.
    EXPECT_TRUE(player->life().aborting);
}

// FreeType's unscaled advances of DejaVu Sans, scaled to the size: the run
// is their sum within a twip a glyph (each glyph's integer division, and
// the rounding of advances onto the DefineFont2 em square).
TEST_F(EmbeddedRunTest, DejaVuRunsMatchFreeTypesAdvances)
{
    // The text is plain ASCII, so each unit fits in the char it is narrowed to for the font
    // definition.
    const std::u16string text = u"Hello, World! Sphinx of black quartz";
    // The code table is ascending: the font's characters once each, in order.
    std::string chars(text.begin(), text.end());
    // std::unique drops only neighbouring duplicates, so the sort has to come first; it also gives
    // the ascending order.
    std::sort(chars.begin(), chars.end());
    chars.erase(std::unique(chars.begin(), chars.end()), chars.end());
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, TEXT_DEJAVU_SANS, 0, &face), 0);
    for (const int32_t version : {2, 3}) {
        // Sizes that divide the em square unevenly, such as 333, bring out the rounding that the
        // tolerance allows for.
        for (const int32_t size : {240, 333, 1000}) {
            double judged = 0;
            for (const char16_t unit : text) {
                // With FT_LOAD_NO_SCALE the metrics are in font units and no size has to be set on
                // the face; the next line scales them by size over units_per_EM.
                ASSERT_EQ(FT_Load_Char(face, unit, FT_LOAD_NO_SCALE), 0);
                judged += double(size) * double(face->glyph->metrics.horiAdvance) / double(face->units_per_EM);
            }
            // The version in the text is that of the font definition, while the movie stays at
            // version 10. No kerning flag is passed, so the width can be compared with a plain sum
            // of advances.
            const double width = measure("font 1 version " + std::to_string(version) + " name \"F\" truetype \"" TEXT_DEJAVU_SANS
                                             "\" chars \"" + chars + "\" layout\n",
                                         10, text, 0, -size);
            // The tolerance is the number of characters, 36 for this text, which is one twip for
            // each glyph.
            EXPECT_NEAR(width, judged, double(text.size())) << "version " << version << " size " << size;
        }
    }
    // The face belongs to the library, so it is released first.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

} // namespace
} // namespace coreplayer::test
