// Glyphs of DefineFont4 fonts: the tag's record, outlines the font engine
// reads from the embedded font file, and their images judged against
// FreeType's grey rendering of the same file.

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <fstream>
#include <string>
#include <vector>
#include <atomic>
#include <thread>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/TagTestSupport.h"
#include "player/text/InkMeasure.h"
#include "player/text/glyph/DeviceGlyphPens.h"
#include "player/core/util/ScopedLock.h"
#include "player/text/glyph/EngineFontFace.h"
#include "player/text/glyph/EngineOutlineSource.h"
#include "player/text/glyph/OutlineEdgeReader.h"
#include "player/text/glyph/SGlyphfieldRenderer.h"
#include "vm/gc/TMutex.h"

namespace coreplayer::test {
namespace {

std::streamoff fileSize(const char* path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? std::streamoff(in.tellg()) : -1;
}

class EngineOutlineSourceTest : public TagFixture {
protected:
    const SCharacter* fontOf(const std::string& definitions, uint16_t id = 1)
    {
        if (!list)
            list = hold(DisplayList::create(player));
        movie = startOn(list, "movie version 10\n" + definitions + "frame\n", false);
        return movie->findCharacter(id);
    }

    DisplayList* list = nullptr;
    ScriptPlayer* movie = nullptr;
};

TEST_F(EngineOutlineSourceTest, TheTagKeepsFlagsNameAndFontFile)
{
    const std::string free = "font4 1 name \"Free\" italic file \"" TEXT_FREESANS "\"\n";
    ASSERT_TRUE(fontOf(free + "font4 2 name \"Bare\" bold\n"));
    const SCharacter* withData = movie->findCharacter(1);
    ASSERT_EQ(withData->kind, SCharacter::kFont);
    EXPECT_EQ(withData->tagCode, 91);
    EXPECT_EQ(withData->font.fontFlags, 0x02 | 0x04);
    EXPECT_EQ(withData->dataLength, fileSize(TEXT_FREESANS));
    ASSERT_TRUE(withData->font.body);
    EXPECT_STREQ(reinterpret_cast<const char*>(withData->font.body + 1), "Free");
    const SCharacter* bare = movie->findCharacter(2);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->font.fontFlags, 0x01);
    EXPECT_EQ(bare->dataLength, 0);
    EXPECT_FALSE(EngineOutlineSource::buildEngineOutline(*bare, 36, EngineOutlineSource::kUnhintedSize))
        << "no font file, no outline";
    EXPECT_FALSE(player->life().aborting);
}

TEST_F(EngineOutlineSourceTest, UnreadableFontFilesGiveNoOutline)
{
    struct Case {
        const char* name;
        const char* data;
    };
    const Case cases[] = {
        {"no sfnt", "data hex:0102030405060708"},
        {"a directory of tables that are not there", "data hex:000100000002002000010000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SCharacter* font = fontOf(std::string("font4 1 name \"X\" ") + c.data + "\n");
        ASSERT_TRUE(font);
        EXPECT_FALSE(EngineOutlineSource::buildEngineOutline(*font, 1, EngineOutlineSource::kUnhintedSize));
    }
}

// The oblique shears the upright outline: every point moves right by a
// fifth of its height, so the italic record's outline is the upright one
// sheared.
TEST_F(EngineOutlineSourceTest, AnItalicRecordOverAnUprightFaceLeans)
{
    FreeTypeFace judge(TEXT_FREESANS);
    ASSERT_TRUE(judge.ready()) << "needs fonts-freefont-otf";
    const SCharacter* upright = fontOf("font4 1 name \"Free\" file \"" TEXT_FREESANS "\"\n"
                                       "font4 2 name \"Free\" italic file \"" TEXT_FREESANS "\"\n");
    const SCharacter* italic = movie->findCharacter(2);
    ASSERT_TRUE(upright && italic);
    for (const char32_t code : {U'l', U'O', U'g'}) {
        SCOPED_TRACE(testing::Message() << "'" << char(code) << "'");
        const uint16_t glyph = uint16_t(judge.glyphOf(code));
        const auto straight = EngineOutlineSource::buildEngineOutline(*upright, glyph, 1024);
        const auto leaning = EngineOutlineSource::buildEngineOutline(*italic, glyph, 1024);
        ASSERT_TRUE(straight && leaning);
        ASSERT_EQ(straight->points.size(), leaning->points.size());
        EXPECT_GT(straight->contourCount, 0);
        EXPECT_EQ(straight->contourCount, leaning->contourCount);
        for (size_t i = 0; i < straight->points.size(); ++i) {
            const GlyphPoint& p = straight->points[i];
            const GlyphPoint& q = leaning->points[i];
            EXPECT_EQ(p.type, q.type);
            EXPECT_NEAR(q.x, p.x + 0.2f * p.y, 0.05f) << "point " << i;
            EXPECT_NEAR(q.y, p.y, 0.05f) << "point " << i;
        }
        EXPECT_NEAR(leaning->ymax, straight->ymax, 0.05f);
        EXPECT_GT(leaning->xmax, straight->xmax);
    }
}

TEST_F(EngineOutlineSourceTest, CodesFindTheGlyphsFreeTypeFinds)
{
    FreeTypeFace judge(TEXT_FREESANS);
    ASSERT_TRUE(judge.ready()) << "needs fonts-freefont-otf";
    const SCharacter* font = fontOf("font4 1 name \"Free\" file \"" TEXT_FREESANS "\"\n");
    ASSERT_TRUE(font);
    TVgc::TMutex lock;
    const auto renderer = Glyphfield::create(lock, 10);
    ASSERT_TRUE(renderer);
    ScopedLock hold(renderer->rendererLock());
    EngineFontFace* face = EngineFontFace::of(*font);
    ASSERT_TRUE(face);
    for (const char32_t code : {U'A', U'g', U'&', U'\u00e9', U'\u20ac'}) {
        ASSERT_NE(judge.glyphOf(code), 0u);
        EXPECT_EQ(face->glyphForCode(code), judge.glyphOf(code)) << uint32_t(code);
    }
    for (const char32_t code : {U'\0', U'\u4e00', U'\U0001f600'}) {
        ASSERT_EQ(judge.glyphOf(code), 0u) << "the file has no glyph for " << uint32_t(code);
        EXPECT_EQ(face->glyphForCode(code), EngineFontFace::kNoGlyph) << uint32_t(code);
    }
}

// The outline drawn as edges, read at 1024 pixels per em in twips with y
// down: as many contours as FreeType finds, each closed, inside FreeType's
// exact box of the same glyph and touching it on every side.
TEST_F(EngineOutlineSourceTest, DrawnOutlinesAreFreeTypesInTwips)
{
    FreeTypeFace judge(TEXT_FREESANS);
    ASSERT_TRUE(judge.ready()) << "needs fonts-freefont-otf";
    const SCharacter* font = fontOf("font4 1 name \"Free\" file \"" TEXT_FREESANS "\"\n");
    ASSERT_TRUE(font);
    TVgc::TMutex lock;
    const auto renderer = Glyphfield::create(lock, 10);
    ASSERT_TRUE(renderer);
    ScopedLock hold(renderer->rendererLock());
    EngineFontFace* face = EngineFontFace::of(*font);
    ASSERT_TRUE(face);
    constexpr double kTwips = 20;
    constexpr double kTolerance = 2;
    for (const char32_t code : {U'l', U'O', U'g', U'&', U'B'}) {
        SCOPED_TRACE(testing::Message() << "'" << char(code) << "'");
        const uint32_t glyph = judge.glyphOf(code);
        const FreeTypeFace::OutlineShape expected = judge.outlineShape(glyph, 1024);
        const fontengine::GlyphOutline* outline = face->loadGlyphOutline(glyph);
        ASSERT_TRUE(outline);
        OutlineEdgeReader reader(*outline);
        SRECT box;
        SPOINT start{0, 0}, at{0, 0};
        int32_t contours = 0;
        bool fresh = false;
        const auto expectClosed = [&] {
            EXPECT_TRUE(at.x == start.x && at.y == start.y) << "contour " << contours << " ends apart";
        };
        CURVE edge;
        for (int32_t result; (result = reader.next(nullptr, edge)) != OutlineEdgeReader::kEnd;) {
            if (result == OutlineEdgeReader::kMove) {
                if (contours > 0)
                    expectClosed();
                ++contours;
                fresh = true;
                continue;
            }
            if (fresh)
                start = edge.anchor1;
            fresh = false;
            SRECT::unionWith(box, box, CURVE::tightBounds(edge));
            at = edge.anchor2;
        }
        expectClosed();
        EXPECT_EQ(contours, expected.contours);
        EXPECT_NEAR(box.xmin, expected.xmin * kTwips, kTolerance);
        EXPECT_NEAR(box.xmax, expected.xmax * kTwips, kTolerance);
        EXPECT_NEAR(box.ymin, -expected.ymax * kTwips, kTolerance);
        EXPECT_NEAR(box.ymax, -expected.ymin * kTwips, kTolerance);
    }
}

InkMeasure inkOf(const GlyphEntry& entry)
{
    InkMeasure out;
    const GlyphRunImage& image = entry.image;
    for (int32_t row = 0; row < image.height; ++row)
        for (int32_t column = 0; column < image.width; ++column)
            out.add(entry.xmin + column, entry.ymax - 1 - row, image.pixels[row * image.width + column]);
    return out;
}

// Recorded through a text object's run at a twentieth of a pixel per twip:
// each glyph where FreeType puts the same glyph of the same file. Pixel
// grid fitting snaps the pen to eighths across and whole pixels down, and
// fetches the outline hinted at the glyph's pixel size, judged against
// FreeType's hinting. The built-in cutoffs of dark text keep strokes 8 to
// 15 % lighter than FreeType draws them, hinted or not, and at 12 px a
// hinted "w" falls just outside the tolerance: hinted glyphs are judged
// from 24 px.
TEST_F(EngineOutlineSourceTest, RecordedGlyphsMatchFreeType)
{
    FreeTypeFace judge(TEXT_FREESANS);
    ASSERT_TRUE(judge.ready()) << "needs fonts-freefont-otf";
    const SCharacter* font = fontOf("font4 1 name \"Free\" file \"" TEXT_FREESANS "\"\n");
    ASSERT_TRUE(font);
    TVgc::TMutex lock;
    const auto renderer = Glyphfield::create(lock, 10);
    ASSERT_TRUE(renderer);
    struct Case {
        int32_t gridFit;
        float xSteps;
        float ySteps;
        std::vector<int32_t> sizesInTwips;
    };
    const Case cases[] = {{0, 2, 2, {240, 480, 960}}, {1, 8, 1, {480, 960}}};
    const std::u32string text = U"Oegklmw&AB";
    for (const Case& c : cases) {
        SGlyphfieldRenderer run(*renderer);
        GlyphRunSetup setup;
        MATRIX::setScaleFloat(setup.matrix, 1.0f / 20, 1.0f / 20);
        setup.currentSwfVersion = setup.movieSwfVersion = 10;
        setup.gridFit = c.gridFit;
        run.setup(setup);
        for (const int32_t sizeTwips : c.sizesInTwips) {
            ASSERT_TRUE(run.beginRun());
            std::vector<float> pens;
            float penX = 20.3f;
            for (const char32_t code : text) {
                run.recordGlyph(*font, uint16_t(judge.glyphOf(code)), 0xff000000, sizeTwips,
                                int32_t(std::lround(penX * 20)), 2012);
                pens.push_back(penX);
                penX += float(sizeTwips) / 20 * 0.9f + 0.37f;
            }
            SRECT pixels;
            const std::unique_ptr<GlyphRunList> glyphs = run.takeRun(pixels);
            ASSERT_TRUE(glyphs);
            ASSERT_EQ(glyphs->count(), int32_t(text.size()));
            for (int32_t i = 0; i < glyphs->count(); ++i) {
                const float snappedX = std::nearbyint(float(std::lround(pens[size_t(i)] * 20)) / 20 * c.xSteps) / c.xSteps;
                const float snappedY = std::nearbyint(2012.0f / 20 * c.ySteps) / c.ySteps;
                SCOPED_TRACE(testing::Message() << "grid fit " << c.gridFit << " '" << char(text[size_t(i)]) << "' at "
                                                << sizeTwips / 20 << " px, pen " << snappedX << ", " << snappedY);
                expectInkLike(inkOf(glyphs->entry(i)),
                              judge.glyphInk(judge.glyphOf(text[size_t(i)]), float(sizeTwips) / 20, snappedX, snappedY,
                                             c.gridFit != 0),
                              0.25);
            }
            glyphs->clear();
        }
    }
}

// The identity of a DefineFont4 font is the hash of its whole file and its
// style flags, so two movies embedding the same file share the images of
// its glyphs, and a record that shears the same file italic has its own.
TEST_F(EngineOutlineSourceTest, OneFontFileSharesImagesUnlessItsStyleDiffers)
{
    FreeTypeFace judge(TEXT_FREESANS);
    ASSERT_TRUE(judge.ready()) << "needs fonts-freefont-otf";
    TVgc::TMutex lock;
    const auto renderer = Glyphfield::create(lock, 10);
    ASSERT_TRUE(renderer);
    GlyphRunSetup setup;
    MATRIX::setScaleFloat(setup.matrix, 1.0f / 20, 1.0f / 20);
    setup.currentSwfVersion = setup.movieSwfVersion = 10;
    struct Case {
        const char* style;
        size_t images;
    };
    const Case cases[] = {{"", 1}, {"", 1}, {"italic ", 2}};
    int32_t uprightWidth = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "a movie of the " << (*c.style ? "italic" : "upright") << " record");
        const SCharacter* font =
            fontOf(std::string("font4 1 name \"Free\" ") + c.style + "file \"" TEXT_FREESANS "\"\n");
        ASSERT_TRUE(font);
        SGlyphfieldRenderer run(*renderer);
        run.setup(setup);
        ASSERT_TRUE(run.beginRun());
        run.recordGlyph(*font, uint16_t(judge.glyphOf(U'l')), 0xff000000, 480, 400, 400);
        SRECT pixels;
        std::unique_ptr<GlyphRunList> glyphs = run.takeRun(pixels);
        ASSERT_TRUE(glyphs);
        ASSERT_EQ(glyphs->count(), 1);
        // The sheared stem's ink spans more columns than the upright one's.
        const InkMeasure ink = inkOf(glyphs->entry(0));
        const int32_t width = ink.right - ink.left;
        if (*c.style)
            EXPECT_GT(width, uprightWidth + 2);
        else
            uprightWidth = width;
        glyphs->clear();
        EXPECT_EQ(renderer->cachedImages(), c.images);
        EXPECT_EQ(renderer->cachedOutlines(), c.images);
    }
}

// A glyph's image, with its rectangle, as a run recorded it.
struct RecordedImage {
    SRECT rect;
    std::vector<uint8_t> pixels;

    bool operator==(const RecordedImage& other) const
    {
        return rect.xmin == other.rect.xmin && rect.xmax == other.rect.xmax && rect.ymin == other.rect.ymin
               && rect.ymax == other.rect.ymax && pixels == other.pixels;
    }
};

RecordedImage recordOne(Glyphfield& renderer, const SCharacter& font, uint16_t glyph, int32_t movieVersion)
{
    SGlyphfieldRenderer run(renderer);
    GlyphRunSetup setup;
    MATRIX::setScaleFloat(setup.matrix, 1.0f / 20, 1.0f / 20);
    setup.currentSwfVersion = 10;
    setup.movieSwfVersion = movieVersion;
    setup.gridFit = 1;
    run.setup(setup);
    RecordedImage out;
    if (!run.beginRun())
        return out;
    run.recordGlyph(font, glyph, 0xff000000, 490, 417, 2013);
    SRECT pixels;
    const std::unique_ptr<GlyphRunList> glyphs = run.takeRun(pixels);
    if (glyphs && glyphs->count() == 1) {
        const GlyphEntry& entry = glyphs->entry(0);
        out.rect = SRECT{entry.xmin, entry.xmax, entry.ymin, entry.ymax};
        out.pixels.assign(entry.image.pixels, entry.image.pixels + entry.image.width * entry.image.height);
    }
    glyphs->clear();
    return out;
}

// Under pixel grid fitting, movies from version 10 on hint the stems of Han
// and Hiragana glyphs: their images change with the movie's version, those
// of other scripts do not. The script is the character's that the font's
// code table, or a DefineFont4 font's character map, gives the glyph.
TEST_F(EngineOutlineSourceTest, HanAndHiraganaGlyphsAreHintedFromVersion10)
{
    FreeTypeFace judge(TEXT_NOTO_CJK);
    ASSERT_TRUE(judge.ready()) << "needs fonts-noto-cjk";
    // In code order, as the code table keeps them.
    const char32_t characters[] = {U'H', U'\u3042', U'\u30a2', U'\u4e2d'};
    const bool hinted[] = {false, true, false, true};
    std::string codes;
    for (const char32_t c : characters)
        codes += " " + std::to_string(uint32_t(c));
    TVgc::TMutex lock;
    const auto renderer = Glyphfield::create(lock, 10);
    ASSERT_TRUE(renderer);
    // The font file is 19 MB: its DefineFont4 record is made here over the
    // file's bytes rather than through a movie.
    const SCharacter* shapes = fontOf("font 1 version 3 name \"Cjk\" wide_codes truetype \"" TEXT_NOTO_CJK
                                      "\" chars" + codes + " layout\n");
    ASSERT_TRUE(shapes);
    std::vector<uint8_t> file(size_t(std::max<std::streamoff>(fileSize(TEXT_NOTO_CJK), 0)));
    std::ifstream(TEXT_NOTO_CJK, std::ios::binary).read(reinterpret_cast<char*>(file.data()), std::streamsize(file.size()));
    SCharacter engine;
    engine.movie = movie;
    engine.kind = SCharacter::kFont;
    engine.tagCode = 91;
    engine.data = file.data();
    engine.dataLength = int32_t(file.size());
    engine.font.fontFlags = 0x04;
    for (const SCharacter* font : {shapes, static_cast<const SCharacter*>(&engine)}) {
        const bool isEngine = font == &engine;
        for (size_t i = 0; i < std::size(characters); ++i) {
            SCOPED_TRACE(testing::Message() << (isEngine ? "DefineFont4" : "DefineFont3") << " U+" << std::hex
                                            << uint32_t(characters[i]));
            const uint16_t glyph = uint16_t(isEngine ? judge.glyphOf(characters[i]) : i);
            const RecordedImage older = recordOne(*renderer, *font, glyph, 9);
            const RecordedImage newer = recordOne(*renderer, *font, glyph, 10);
            ASSERT_FALSE(older.pixels.empty());
            ASSERT_FALSE(newer.pixels.empty());
            EXPECT_EQ(older == newer, !hinted[i]);
        }
    }
    engine.releaseKindData();
}

// Device glyphs: pens on quarter pixels, whole pixels across a turning map
// only when asked, whole rows when asked.
TEST_F(EngineOutlineSourceTest, DeviceGlyphPensSnapToQuarterPixels)
{
    struct Case {
        float tx, ty, b;
        bool wholeX, wholeY;
        int32_t itemX;
        float x, y;
    };
    const Case cases[] = {
        {10.1f, 5.13f, 0, false, false, 0, 10.0f, 5.25f},
        {10.2f, 5.4f, 0, true, false, 0, 10.25f, 5.5f},
        {10.2f, 5.4f, 0.5f, true, false, 0, 10.0f, 5.5f},
        {10.2f, 5.3f, 0, false, true, 0, 10.25f, 5.0f},
        {10.2f, 5.3f, 0, false, false, 3 * 2048 + 512, 16.75f, 5.25f},
    };
    for (const Case& c : cases) {
        DeviceGlyphPlacement placement;
        placement.a = placement.d = 2;
        placement.b = c.b;
        placement.tx = c.tx;
        placement.ty = c.ty;
        placement.wholePixelX = c.wholeX;
        placement.wholePixelY = c.wholeY;
        const DevicePen pen = deviceGlyphPen(placement, c.itemX, 0);
        SCOPED_TRACE(testing::Message() << c.tx << ", " << c.ty << " turning " << c.b);
        EXPECT_EQ(pen.x, c.x);
        EXPECT_EQ(pen.y, c.y);
        EXPECT_EQ(pen.pixelX, int32_t(std::floor(c.x)));
        EXPECT_EQ(pen.imageX, int32_t(std::floor(c.x + 0.5f)));
    }
}

DeviceGlyphPlacement uprightAt(float pixels, float penX, float penY)
{
    DeviceGlyphPlacement placement;
    placement.tx = penX;
    placement.ty = penY;
    placement.emA = pixels;
    placement.emD = -pixels;
    return placement;
}

// The font engine's own images, each where FreeType puts the same glyph of
// the same file at the pen's nearest pixel.
TEST_F(EngineOutlineSourceTest, DeviceGlyphsAreTheEnginesImagesWhereFreeTypePutsThem)
{
    FreeTypeFace judge(TEXT_FREESANS);
    ASSERT_TRUE(judge.ready()) << "needs fonts-freefont-otf";
    const SCharacter* font = fontOf("font4 1 name \"Free\" file \"" TEXT_FREESANS "\"\n");
    ASSERT_TRUE(font);
    TVgc::TMutex lock;
    const auto renderer = Glyphfield::create(lock, 10);
    ASSERT_TRUE(renderer);
    const std::u32string text = U"Hag&w";
    for (const float pixels : {12.0f, 24.0f, 48.0f}) {
        SGlyphfieldRenderer run(*renderer);
        ASSERT_TRUE(run.beginRun());
        std::vector<DeviceGlyph> glyphs;
        std::vector<float> pens;
        float pen = 0;
        for (const char32_t code : text) {
            glyphs.push_back({int32_t(std::lround(pen * 2048)), 0, judge.glyphOf(code)});
            pens.push_back(pen);
            pen += pixels * 0.8f + 0.3f;
        }
        const DeviceGlyphPlacement placement = uprightAt(pixels, 7.25f, 3 * pixels);
        run.drawDeviceGlyphs(*font, glyphs.data(), int32_t(glyphs.size()), placement, 0xff000000);
        SRECT covered;
        const std::unique_ptr<GlyphRunList> drawn = run.takeRun(covered);
        ASSERT_TRUE(drawn);
        ASSERT_EQ(drawn->count(), int32_t(text.size()));
        for (int32_t i = 0; i < drawn->count(); ++i) {
            const DevicePen at = deviceGlyphPen(placement, glyphs[size_t(i)].x, 0);
            SCOPED_TRACE(testing::Message() << "'" << char(text[size_t(i)]) << "' at " << pixels << " px");
            EXPECT_EQ(at.x, std::nearbyint((7.25f + pens[size_t(i)]) * 4) / 4);
            expectInkLike(inkOf(drawn->entry(i)),
                          judge.glyphInk(glyphs[size_t(i)].glyph, pixels, float(at.imageX), float(at.imageY)), 0.25);
        }
        drawn->clear();
    }
    EXPECT_FALSE(player->life().aborting);
}

// The image cache keeps a device glyph by the sub-pixel part of its pen:
// pens differing only in whole pixels share one image, which keeps the
// offsets of its bitmap from the pen's pixel in its extra words.
TEST_F(EngineOutlineSourceTest, DeviceGlyphPensDifferingInWholePixelsShareOneImage)
{
    FreeTypeFace judge(TEXT_FREESANS);
    ASSERT_TRUE(judge.ready()) << "needs fonts-freefont-otf";
    const SCharacter* font = fontOf("font4 1 name \"Free\" file \"" TEXT_FREESANS "\"\nfont4 2 name \"Bare\"\n");
    ASSERT_TRUE(font);
    TVgc::TMutex lock;
    const auto renderer = Glyphfield::create(lock, 10);
    ASSERT_TRUE(renderer);
    SGlyphfieldRenderer run(*renderer);
    ASSERT_TRUE(run.beginRun());
    const DeviceGlyph a{0, 0, judge.glyphOf(U'a')};
    struct Case {
        float penX;
        size_t images;
    };
    for (const Case& c : {Case{20.25f, 1}, Case{57.25f, 1}, Case{20.75f, 2}, Case{-3.25f, 2}}) {
        run.drawDeviceGlyphs(*font, &a, 1, uprightAt(24, c.penX, 40), 0xff000000);
        EXPECT_EQ(renderer->cachedImages(), c.images) << c.penX;
    }
    run.drawDeviceGlyphs(*movie->findCharacter(2), &a, 1, uprightAt(24, 20, 40), 0xff000000);
    SRECT covered;
    const std::unique_ptr<GlyphRunList> drawn = run.takeRun(covered);
    ASSERT_TRUE(drawn);
    ASSERT_EQ(drawn->count(), 4) << "a font without a file draws nothing";
    EXPECT_EQ(drawn->entry(0).image.handle, drawn->entry(1).image.handle);
    EXPECT_NE(drawn->entry(0).image.handle, drawn->entry(2).image.handle);
    EXPECT_EQ(drawn->entry(2).image.handle, drawn->entry(3).image.handle);
    EXPECT_EQ(drawn->entry(1).xmin - drawn->entry(0).xmin, 37);
    // A quarter past the pixel draws at it, three quarters past at the next.
    EXPECT_EQ(drawn->entry(2).xmin - drawn->entry(0).xmin, 1);
    EXPECT_EQ(drawn->entry(3).xmin - drawn->entry(0).xmin, -23);
    const auto* image = static_cast<const GlyphImage*>(drawn->entry(2).image.handle);
    EXPECT_EQ(drawn->entry(2).xmin, 20 + int32_t(image->extra[0]));
    EXPECT_EQ(drawn->entry(2).ymin, 40 + int32_t(image->extra[1]));
    drawn->clear();
    EXPECT_FALSE(player->life().aborting);
}

// Two players' threads draw device glyphs of one font while a third records
// its outlined glyphs: the image cache and the font's face are touched only
// under the renderer lock.
TEST_F(EngineOutlineSourceTest, ThreadsDrawDeviceGlyphsAndRecordGlyphsOfOneFont)
{
    FreeTypeFace judge(TEXT_FREESANS);
    ASSERT_TRUE(judge.ready()) << "needs fonts-freefont-otf";
    const SCharacter* font = fontOf("font4 1 name \"Free\" file \"" TEXT_FREESANS "\"\n");
    ASSERT_TRUE(font);
    TVgc::TMutex lock;
    const auto renderer = Glyphfield::create(lock, 10);
    ASSERT_TRUE(renderer);
    std::vector<DeviceGlyph> glyphs;
    for (const char32_t code : std::u32string(U"Threads"))
        glyphs.push_back({int32_t(glyphs.size()) * 30000, 0, judge.glyphOf(code)});
    std::atomic<int32_t> drawn{0};
    auto drawDevice = [&](float penY) {
        SGlyphfieldRenderer run(*renderer);
        for (int32_t round = 0; round < 40; ++round) {
            if (!run.beginRun())
                return;
            run.drawDeviceGlyphs(*font, glyphs.data(), int32_t(glyphs.size()),
                                 uprightAt(18, 0.25f * float(round % 4), penY), 0xff000000);
            SRECT covered;
            drawn += run.takeRun(covered)->count();
        }
    };
    auto record = [&] {
        SGlyphfieldRenderer run(*renderer);
        GlyphRunSetup setup;
        MATRIX::setScaleFloat(setup.matrix, 1.0f / 20, 1.0f / 20);
        setup.currentSwfVersion = setup.movieSwfVersion = 10;
        run.setup(setup);
        for (int32_t round = 0; round < 20 && run.beginRun(); ++round) {
            for (const DeviceGlyph& glyph : glyphs)
                run.recordGlyph(*font, uint16_t(glyph.glyph), 0xff000000, 360, glyph.x / 100 + round, 400);
        }
    };
    std::thread one(drawDevice, 30.0f), two(drawDevice, 60.5f), three(record);
    one.join();
    two.join();
    three.join();
    EXPECT_EQ(drawn, 2 * 40 * int32_t(glyphs.size()));
}

} // namespace
} // namespace coreplayer::test
