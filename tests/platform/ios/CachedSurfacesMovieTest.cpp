// Cached and filtered objects of movies played on the headless stage: a
// cached sprite shows what its uncached twin shows, a move by whole pixels
// reuses its surface, and the colour matrix and convolution filters show
// what numpy's references of them make of the shape cairo draws.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/ios/MovieStage.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTarget.h"
#include "player/display/RenderTransform.h"
#include "player/display/SObject.h"
#include "player/render/cache/BitmapCacheTarget.h"
#include "player/render/surface/PlatformBitmap.h"
#include "tests/platform/ios/StageTestSupport.h"
#include "tests/player/render/filters/FilterJudge.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"

namespace vyr {
namespace {

using coreplayer::BitmapCacheTarget;
using coreplayer::SObject;

// Two shapes with curved, anti-aliased edges, the second over the first.
constexpr const char* kSprite = "shape 1\n"
                                "  fill solid #d02020\n"
                                "  move 0 0\n  fill0 1\n  to 40px 0\n  curve 48px 15px 40px 30px\n  to 0 30px\n"
                                "  curve 6px 15px 0 0\n"
                                "end\n"
                                "shape 2\n"
                                "  fill solid #2040c0\n"
                                "  move 8px 6px\n  fill0 1\n  curve 20px 0 30px 8px\n  to 24px 22px\n  to 8px 6px\n"
                                "end\n"
                                "sprite 3\n  place 1 depth 1\n  place 2 depth 2\n  frame\nend\n";

// The cached sprite's twin is drawn uncached this far to its right; both
// start this far from the stage's left edge, twips, 20 px down.
constexpr int32_t kTwinOffset = 130;
constexpr int32_t kLeft = 400;

class CachedSurfacesMovieTest : public stagetest::StageFixture {
protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        folder = std::filesystem::temp_directory_path()
                 / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-"
                    + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }

    void TearDown() override
    {
        stage.reset();
        std::filesystem::remove_all(folder);
        StageFixture::TearDown();
    }

    void play(const std::string& text)
    {
        stage.reset();
        const std::vector<uint8_t> bytes =
            swfbuild::MovieWriter::write(swfbuild::MovieDescription::build("cached.swfd", text, ".").movie);
        const std::filesystem::path path = folder / "cached.swf";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        stage.emplace(*player, window, *tagHost);
        std::string error;
        ASSERT_TRUE(stage->load(path.string(), error)) << error;
    }

    void showFrame(int32_t frame)
    {
        stagetest::StageFramesObserver observer(*stage);
        for (int32_t ticks = 0; stage->framesShown() < frame && ticks < 16; ++ticks)
            ASSERT_EQ(runTicks(observer, 1), ShellLoop::Stop::Frames) << observer.error;
        player->stopMovieTimer();
        ASSERT_EQ(stage->framesShown(), frame);
    }

    // The main timeline's object at the depth.
    SObject* placedAt(int32_t depth) const
    {
        SObject* root = stage->displayList()->rootNode();
        for (SObject* timeline = root->firstChild(); timeline; timeline = timeline->nextSibling())
            for (SObject* node = timeline->firstChild(); node; node = node->nextSibling())
                if (node->depth() == depth)
                    return node;
        return nullptr;
    }

    // Whether the drawing of a node of the main timeline covers the pixel.
    bool covers(SObject* node, int32_t x, int32_t y) const
    {
        coreplayer::DisplayList& list = *stage->displayList();
        const int32_t f = list.stageTarget()->antialiasFactor();
        coreplayer::RenderTransform parent = coreplayer::RenderTransform::identity(player);
        parent.matrix = list.stageMatrix();
        return coreplayer::DisplayList::drawingCovers(node, parent, coreplayer::SPOINT{x * f + f / 2, y * f + f / 2});
    }

    // The largest channel difference between the window's area and the
    // same area dx pixels to its right.
    int32_t differenceFromTwin(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t dx) const
    {
        int32_t worst = 0;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
                for (int32_t shift = 0; shift < 32; shift += 8) {
                    const int32_t a = int32_t(window.pixel(x, y) >> shift & 0xff);
                    const int32_t b = int32_t(window.pixel(x + dx, y) >> shift & 0xff);
                    worst = std::max(worst, std::abs(a - b));
                }
        return worst;
    }

    std::filesystem::path folder;
    std::optional<MovieStage> stage;
};

// A movie placing the sprite cached at depth 1 and uncached at depth 2,
// then moving both alike.
std::string twinsMovie(const std::string& first, const std::string& second, const std::string& cxform = "",
                       int32_t sprite = 3)
{
    const auto at = [](const std::string& matrix, int32_t tx) {
        return "matrix " + matrix + " translate " + std::to_string(tx) + " 400";
    };
    const int32_t twin = kTwinOffset * 20;
    const std::string id = std::to_string(sprite);
    return std::string("movie version 10 size 260px 80px rate 30\nbackground #ffffff\n") + kSprite
           + "sprite 5\n  place 1 depth 1\n  place 2 depth 2\n  frame\n  remove depth 2\n  frame\nend\n"
           + "place " + id + " depth 1 " + at(first, kLeft) + " cache 1\n"
           + "place " + id + " depth 2 " + at(first, kLeft + twin) + "\n"
           + "frame\n"
           + "place depth 1 move " + at(second, kLeft + 20 * 3) + " " + cxform + "\n"
           + "place depth 2 move " + at(second, kLeft + twin + 20 * 3) + " " + cxform + "\n"
           + "frame\n";
}

// Where the surface is drawn again the cached sprite shows the same pixels
// as its uncached twin, and where it is moved by whole pixels too. A level
// apart at most: the composite paints what lies below first, and what is
// drawn after it blends with the painted pixels rather than within the
// pass.
TEST_F(CachedSurfacesMovieTest, ACachedSpriteShowsWhatItsUncachedTwinShows)
{
    struct Case {
        const char* name;
        const char* first;
        const char* second;
    } const cases[] = {
        {"moved by three pixels", "", ""},
        {"scaled, then moved", "scale 1.5 1.25", "scale 1.5 1.25"},
        {"turned, then turned further", "scale 0.9 0.9 rotate 0.3 -0.3", "scale 0.8 0.8 rotate 0.5 -0.5"},
        {"scaled, then unscaled", "scale 1.5 1.5", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play(twinsMovie(c.first, c.second));
        ASSERT_NE(placedAt(1)->activeBitmapCache(), nullptr) << "the sprite is drawn from its cache";
        EXPECT_LE(differenceFromTwin(0, 0, kTwinOffset, 80, kTwinOffset), 1) << "frame 1";
        showFrame(2);
        EXPECT_LE(differenceFromTwin(0, 0, kTwinOffset, 80, kTwinOffset), 1) << "frame 2";
        EXPECT_EQ(placedAt(2)->activeBitmapCache(), nullptr);
        // Its drawing covers the stage where it shows, not where its
        // surface holds it.
        EXPECT_TRUE(covers(placedAt(1), 35, 32));
        EXPECT_FALSE(covers(placedAt(1), 2, 2));
    }
}

// A sprite of the sprite, both cached, and a cached sprite inside a clip
// layer show what their uncached twins show.
TEST_F(CachedSurfacesMovieTest, NestedAndClippedCachesShowWhatTheirTwinsShow)
{
    // On whole pixels, so that the clip's edges cover no pixel in part: a
    // composite clipped there is the clipped drawing.
    const std::string clip = "shape 6\n  fill solid #000000\n  move 10px 5px\n  fill0 1\n  to 30px 5px\n"
                             "  to 30px 25px\n  to 10px 25px\n  to 10px 5px\nend\n";
    struct Case {
        const char* name;
        std::string movie;
    } const cases[] = {
        {"a cached sprite inside a cached sprite",
         "sprite 4\n  place 3 depth 1 matrix translate 5px 3px cache 1\n  frame\nend\n"
         "place 4 depth 1 matrix translate 20px 10px cache 1\n"
         "place 4 depth 2 matrix translate 150px 10px\nframe\n"
         "place depth 1 move matrix translate 22px 11px\nplace depth 2 move matrix translate 152px 11px\nframe\n"},
        {"a cached sprite inside a clip layer",
         clip + "place 6 depth 1 matrix translate 20px 10px clip_depth 2\n"
                "place 3 depth 2 matrix translate 20px 10px cache 1\n"
                "place 6 depth 3 matrix translate 150px 10px clip_depth 4\n"
                "place 3 depth 4 matrix translate 150px 10px\nframe\nframe\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play(std::string("movie version 10 size 260px 80px rate 30\nbackground #ffffff\n") + kSprite + c.movie);
        EXPECT_LE(differenceFromTwin(0, 0, kTwinOffset, 80, kTwinOffset), 1) << "frame 1";
        showFrame(2);
        EXPECT_LE(differenceFromTwin(0, 0, kTwinOffset, 80, kTwinOffset), 1) << "frame 2";
    }
}

// An opaque background fills the cache's area, whole pixels round the
// sprite's bounds, in its colour at full alpha, under the sprite; cached
// or not, the sprite shows what its uncached twin shows over a rectangle
// of that area and colour.
TEST_F(CachedSurfacesMovieTest, AnOpaqueBackgroundShowsAsARectangleOfTheCachesArea)
{
    for (const char* cached : {" cache 1", ""}) {
        SCOPED_TRACE(*cached ? "cached" : "not cached");
        const std::string placed = std::string("movie version 11 size 260px 80px rate 30\nbackground #ffffff\n")
                                   + kSprite + "place 3 depth 1 matrix translate 20px 10px" + cached
                                   + " background #ff0000\n";
        play(placed + "frame\n");
        const coreplayer::SRECT area = placedAt(1)->ownBitmapCache()->deviceBounds();
        const int32_t f = stage->displayList()->stageTarget()->antialiasFactor();
        const int32_t width = (area.xmax - area.xmin) / f;
        const int32_t height = (area.ymax - area.ymin) / f;
        // The sprite's curve leaves the area's lower right corner to it.
        EXPECT_EQ(window.pixel(area.xmax / f - 1, area.ymax / f - 1), 0xffff0000u);
        EXPECT_EQ(window.pixel(area.xmax / f, area.ymax / f - 1), 0xffffffffu);
        EXPECT_EQ(window.pixel(area.xmax / f - 1, area.ymax / f), 0xffffffffu);
        const std::string backing = "shape 7\n  fill solid #ff0000\n  move 0 0\n  fill0 1\n  to " + std::to_string(width)
                                    + "px 0\n  to " + std::to_string(width) + "px " + std::to_string(height)
                                    + "px\n  to 0 " + std::to_string(height) + "px\n  to 0 0\nend\n";
        const std::string at = std::to_string(area.xmin / f + kTwinOffset) + "px " + std::to_string(area.ymin / f) + "px";
        play(placed + backing + "place 7 depth 2 matrix translate " + at
             + "\nplace 3 depth 3 matrix translate 150px 10px\nframe\n");
        EXPECT_LE(differenceFromTwin(0, 0, kTwinOffset, 80, kTwinOffset), 1);
    }
}

// Turned, the background is the sprite's own rectangle turned with it:
// cached or not, the sprite shows what its uncached twin shows over a
// shape of that rectangle under the same matrix.
TEST_F(CachedSurfacesMovieTest, ATurnedObjectsBackgroundTurnsWithIt)
{
    // The sprite's bounds in its own space: its first shape's, control
    // points included.
    const std::string backing = "shape 7\n  fill solid #00ff00\n  move 0 0\n  fill0 1\n  to 48px 0\n  to 48px 30px\n"
                                "  to 0 30px\n  to 0 0\nend\n";
    const std::string turn = "scale 0.9 0.9 rotate 0.35 -0.35";
    for (const char* cached : {" cache 1", ""}) {
        SCOPED_TRACE(*cached ? "cached" : "not cached");
        play(std::string("movie version 11 size 260px 80px rate 30\nbackground #ffffff\n") + kSprite + backing
             + "place 3 depth 1 matrix " + turn + " translate 30px 5px" + cached + " background #00ff00\n"
             + "place 7 depth 2 matrix " + turn + " translate 160px 5px\n"
             + "place 3 depth 3 matrix " + turn + " translate 160px 5px\nframe\n");
        EXPECT_LE(differenceFromTwin(0, 0, kTwinOffset, 80, kTwinOffset), 1);
    }
}

// The surface is marked after the first frame: a frame that composites it
// again shows the mark, one that draws it again does not.
TEST_F(CachedSurfacesMovieTest, OnlyAChangeOfWhatItShowsDrawsTheSurfaceAgain)
{
    constexpr uint32_t kMark = 0xff00ff00;
    struct Case {
        const char* name;
        const char* second;
        const char* cxform;
        int32_t sprite;
        bool drawnAgain;
    } const cases[] = {
        {"moved by whole pixels", "", "", 3, false},
        {"faded to half", "", "cxform mult 256 256 256 128", 3, false},
        {"turned", "rotate 0.2 -0.2", "", 3, true},
        {"scaled", "scale 1.1 1.1", "", 3, true},
        {"its red halved", "", "cxform mult 128 256 256 256", 3, true},
        {"a child taken off", "", "", 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play(twinsMovie("", c.second, c.cxform, c.sprite));
        BitmapCacheTarget* cache = placedAt(1)->activeBitmapCache();
        ASSERT_NE(cache, nullptr);
        coreplayer::PlatformBitmap* surface = cache->unfilteredSurface();
        ASSERT_NE(surface, nullptr);
        coreplayer::PlatformBitmap::fillRect(surface, coreplayer::SRECT{0, 4, 0, 4}, kMark);
        showFrame(2);
        // The surface's corner lies at the sprite's moved origin, (23, 20):
        // the mark shows there without red, faded or not; drawn again, the
        // sprite's own corner is red or the stage's white.
        const uint32_t red = window.pixel(23, 20) >> 16 & 0xff;
        if (c.drawnAgain)
            EXPECT_GT(red, 128u);
        else
            EXPECT_LE(red, 128u);
    }
}

// The shape cairo draws: a 24 x 16 pixel rectangle, its left half red and
// its right half translucent blue, as premultiplied words at (margin,
// margin) of a transparent image.
std::vector<uint32_t> cairoShape(int32_t width, int32_t height, int32_t margin)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 1, 0, 0, 1);
    cairo_rectangle(cr, margin, margin, 12, 16);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0, 0, 1, 0x80 / 255.0);
    cairo_rectangle(cr, margin + 12, margin, 12, 16);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    std::vector<uint32_t> words;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            words.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x]);
    cairo_surface_destroy(surface);
    return words;
}

// A premultiplied word over the white stage.
uint32_t overWhite(uint32_t word)
{
    const uint32_t a = word >> 24;
    uint32_t out = 0xff000000;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const uint32_t c = word >> shift & 0xff;
        out |= std::min<uint32_t>(255, c + (255 * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

constexpr const char* kFilteredShape = "movie version 10 size 80px 60px rate 30\nbackground #ffffff\n"
                                       "shape 1 version 3\n"
                                       "  fill solid #ff0000\n  fill solid #0000ff80\n"
                                       "  move 0 0\n  fill0 1\n  to 12px 0\n  to 12px 16px\n  to 0 16px\n  to 0 0\n"
                                       "  move 12px 0\n  fill0 2\n  to 24px 0\n  to 24px 16px\n  to 12px 16px\n"
                                       "  to 12px 0\n"
                                       "end\n";

// The frame's pixels at (x, y) of a width x height area match the
// reference's words composited over the stage, within a level.
void expectShown(const host::HeadlessView& window, int32_t x, int32_t y, int32_t width, int32_t height,
                 const std::vector<uint32_t>& expected)
{
    int32_t worst = 0;
    for (int32_t j = 0; j < height; ++j)
        for (int32_t i = 0; i < width; ++i) {
            const uint32_t want = overWhite(expected[size_t(j * width + i)]);
            const uint32_t got = window.pixel(x + i, y + j);
            for (int32_t shift = 0; shift < 32; shift += 8) {
                const int32_t d = std::abs(int32_t(want >> shift & 0xff) - int32_t(got >> shift & 0xff));
                worst = std::max(worst, d);
            }
        }
    EXPECT_LE(worst, 1);
}

TEST_F(CachedSurfacesMovieTest, AColourMatrixShowsWhatTheReferenceMakesOfTheShape)
{
    const std::vector<float> matrix = {0.2f, 0.5f, 0.3f, 0, 10, 0.1f, 0.2f, 0.7f, 0, 0,
                                       0.9f, 0,    0.1f, 0, 40, 0,    0,    0,    0.75f, 0};
    std::string values;
    for (const float v : matrix)
        values += " " + std::to_string(v);
    play(std::string(kFilteredShape) + "place 1 depth 1 matrix translate 20px 10px filter color_matrix values" + values
         + "\nframe\n");
    ASSERT_NE(placedAt(1)->activeBitmapCache(), nullptr);
    const std::vector<uint32_t> source = cairoShape(24, 16, 0);
    const std::vector<uint32_t> filtered = coreplayer::ReferenceRequest()
                                               .add(int32_t(coreplayer::kPlatformPremultiplied32))
                                               .add(int32_t(coreplayer::kPlatformPremultiplied32))
                                               .addAll(matrix)
                                               .add(int32_t(source.size()))
                                               .addAll(source)
                                               .answer("color_matrix_reference.py", source.size());
    expectShown(window, 20, 10, 24, 16, filtered);
    EXPECT_EQ(window.pixel(19, 10), 0xffffffffu) << "the filter reaches no further than the shape";
}

// A 3 x 3 convolution grows the cache by a pixel each side and sums that
// ring too, from the colour beyond the shape's edges.
TEST_F(CachedSurfacesMovieTest, AConvolutionShowsWhatTheReferenceMakesOfTheShape)
{
    play(std::string(kFilteredShape)
         + "place 1 depth 1 matrix translate 20px 10px filter convolution matrix_size 3 3 divisor 6 bias 8"
           " values 0 1 0 1 2 1 0 1 0 default_color #00000000\nframe\n");
    ASSERT_NE(placedAt(1)->activeBitmapCache(), nullptr);
    constexpr int32_t kWidth = 24;
    constexpr int32_t kHeight = 16;
    const std::vector<uint32_t> source = cairoShape(kWidth, kHeight, 0);
    const std::vector<float> weights = {0, 1, 0, 1, 2, 1, 0, 1, 0};
    const std::vector<uint32_t> filtered = coreplayer::ReferenceRequest()
                                               .add(int32_t(coreplayer::kPlatformPremultiplied32))
                                               .add(int32_t(coreplayer::kPlatformPremultiplied32))
                                               .add(kWidth)
                                               .add(kHeight)
                                               .add(int32_t(3))
                                               .add(int32_t(3))
                                               .add(6.0f)
                                               .add(8.0f)
                                               .add(int32_t(0))
                                               .add(int32_t(0))
                                               .add(uint32_t(0))
                                               .addAll(weights)
                                               .addAll(source)
                                               .answer("convolution_reference.py", size_t(kWidth + 2) * (kHeight + 2));
    expectShown(window, 19, 9, kWidth + 2, kHeight + 2, filtered);
    EXPECT_NE(window.pixel(19, 10), 0xffffffffu) << "the ring beside the shape's edge is summed";
    EXPECT_EQ(window.pixel(18, 10), 0xffffffffu) << "nothing lies past the ring";
}

// With a cache matrix the sprite is drawn upright into its surface and the
// surface composited turned with its placement: the stage shows what cairo
// makes of the surface's own pixels as an image pattern under the surface
// matrix, sampled at the nearest pixel; turned further, the surface is
// kept and shown at the new angle.
TEST_F(CachedSurfacesMovieTest, ACacheMatrixShowsItsSurfaceTurnedWithThePlacement)
{
    play(std::string("movie version 10 size 140px 100px rate 30\nbackground #ffffff\n") + kSprite
         + "place 3 depth 1 matrix scale 0.866025 0.866025 rotate 0.5 -0.5 translate 60px 20px cache 1\nframe\nframe\n"
           "place depth 1 move matrix scale 0.707107 0.707107 rotate 0.707107 -0.707107 translate 60px 20px\n"
           "frame\n");
    SObject* node = placedAt(1);
    ASSERT_NE(node, nullptr);
    const coreplayer::MATRIX upright;
    node->setCacheAsBitmapMatrix(&upright);
    showFrame(2);
    BitmapCacheTarget* cache = node->activeBitmapCache();
    ASSERT_NE(cache, nullptr);
    ASSERT_TRUE(cache->hasCacheMatrix());
    const coreplayer::PlatformBitmap* drawnFirst = cache->unfilteredSurface();
    const int32_t f = stage->displayList()->stageTarget()->antialiasFactor();
    for (int32_t frame = 2; frame <= 3; ++frame) {
        SCOPED_TRACE(frame);
        if (frame == 3)
            showFrame(3);
        ASSERT_EQ(cache->unfilteredSurface(), drawnFirst) << "the surface is kept";
        coreplayer::PlatformBitmap& surface = *cache->unfilteredSurface();
        cairo_surface_t* image =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cache->surfaceWidth(), cache->surfaceHeight());
        std::vector<uint32_t> texels;
        ASSERT_TRUE(surface.lock(nullptr));
        for (int32_t y = 0; y < cache->surfaceHeight(); ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(surface.mappedAddress(0, y));
            texels.insert(texels.end(), row, row + cache->surfaceWidth());
            std::memcpy(cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image), row,
                        size_t(cache->surfaceWidth()) * 4);
        }
        surface.unlock(true);
        cairo_surface_mark_dirty(image);
        // Surface pixels to stage pixels: the surface matrix's linear part,
        // its translation in pixels.
        const coreplayer::MATRIX& m = cache->surfaceMatrix();
        cairo_matrix_t toStage;
        cairo_matrix_init(&toStage, coreplayer::MATRIX::getA(m), coreplayer::MATRIX::getB(m),
                          coreplayer::MATRIX::getC(m), coreplayer::MATRIX::getD(m), double(m.tx) / f,
                          double(m.ty) / f);
        cairo_surface_t* judge = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 140, 100);
        cairo_t* cr = cairo_create(judge);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image);
        cairo_matrix_invert(&toStage);
        cairo_pattern_set_matrix(pattern, &toStage);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
        cairo_set_source(cr, pattern);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(judge);
        const auto judged = [judge](int32_t x, int32_t y) {
            x = std::clamp(x, 0, 139);
            y = std::clamp(y, 0, 99);
            return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(judge)
                                                     + y * cairo_image_surface_get_stride(judge))[x];
        };
        const auto near = [](uint32_t a, uint32_t b) {
            for (int32_t shift = 0; shift < 24; shift += 8)
                if (std::abs(int32_t(a >> shift & 0xff) - int32_t(b >> shift & 0xff)) > 2)
                    return false;
            return true;
        };
        int32_t coloured = 0;
        int32_t otherSample = 0;
        int32_t unmatched = 0;
        for (int32_t y = 0; y < 100; ++y)
            for (int32_t x = 0; x < 140; ++x) {
                const uint32_t got = window.pixel(x, y);
                coloured += judged(x, y) != 0xffffffffu;
                if (near(judged(x, y), got))
                    continue;
                ++otherSample;
                // The surface's pixels around the point the pixel's centre
                // takes it back to.
                double px = x + 0.5;
                double py = y + 0.5;
                cairo_matrix_transform_point(&toStage, &px, &py);
                bool matched = false;
                for (int32_t j = -1; j <= 1; ++j)
                    for (int32_t i = -1; i <= 1; ++i) {
                        const int32_t sx = int32_t(std::floor(px)) + i;
                        const int32_t sy = int32_t(std::floor(py)) + j;
                        const bool inside =
                            sx >= 0 && sy >= 0 && sx < cache->surfaceWidth() && sy < cache->surfaceHeight();
                        const uint32_t texel =
                            inside ? texels[size_t(sy * cache->surfaceWidth() + sx)] : 0;
                        matched = matched || near(overWhite(texel), got);
                    }
                unmatched += !matched;
            }
        cairo_pattern_destroy(pattern);
        cairo_surface_destroy(judge);
        cairo_surface_destroy(image);
        EXPECT_GT(coloured, 800) << "the sprite is on the stage";
        // The rasterizer samples a turned bitmap from its pixels' corners
        // where cairo samples their centres: a pixel may show a neighbour of
        // the surface's pixel cairo takes, never one from further away.
        EXPECT_EQ(unmatched, 0);
        EXPECT_LE(otherSample, coloured / 12);
    }
}

// What a filter draws beyond the object goes with it: hidden, moved away or
// taken off, the stage shows nothing of its blur where it was.
TEST_F(CachedSurfacesMovieTest, ABlurredObjectLeavesNothingWhereItWas)
{
    struct Case {
        const char* name;
        const char* change;
    } const cases[] = {
        {"hidden", "place depth 1 move visible 0\n"},
        {"moved away", "place depth 1 move matrix translate 150px 10px\n"},
        {"taken off", "remove depth 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Version 11: the placement's visible flag is read.
        std::string movie = kFilteredShape;
        movie.replace(movie.find("version 10"), 10, "version 11");
        play(movie + "place 1 depth 1 matrix translate 20px 20px filter blur blur_xy 8 8 passes 2\nframe\n" + c.change
             + "frame\n");
        ASSERT_NE(window.pixel(17, 28), 0xffffffffu) << "the blur reaches past the shape's left edge";
        showFrame(2);
        for (int32_t y = 0; y < 60; ++y)
            for (int32_t x = 0; x < 80; ++x)
                ASSERT_EQ(window.pixel(x, y), 0xffffffffu) << x << ", " << y;
    }
}

// A scroll rectangle, cached or not, shows its window of the sprite moved
// by the scroll, as the uncached twin shows it through a clip layer of the
// window's size with the sprite moved back by the scroll.
TEST_F(CachedSurfacesMovieTest, AScrollRectangleShowsItsWindowOfTheSprite)
{
    const std::string clip = "shape 6\n  fill solid #000000\n  move 0 0\n  fill0 1\n  to 30px 0\n  to 30px 20px\n"
                               "  to 0 20px\n  to 0 0\nend\n";
    for (const char* cached : {" cache 1", ""}) {
        SCOPED_TRACE(*cached ? "cached" : "not cached");
        play(std::string("movie version 10 size 260px 80px rate 30\nbackground #ffffff\n") + kSprite + clip
             + "place 3 depth 1 matrix translate 20px 10px" + cached + "\n"
             + "place 6 depth 2 matrix translate 150px 10px clip_depth 3\n"
             + "place 3 depth 3 matrix translate 140px 4px\nframe\nframe\n");
        SObject* node = placedAt(1);
        BitmapCacheTarget* cache = node->ensureCacheTarget().bitmapCache();
        ASSERT_NE(cache, nullptr);
        BitmapCacheTarget::CacheParameters scroll = cache->parameters();
        scroll.flags |= coreplayer::RenderTarget::kScrollRect;
        scroll.scrollX = 10 * 20;
        scroll.scrollY = 6 * 20;
        scroll.scrollWidth = 30 * 20;
        scroll.scrollHeight = 20 * 20;
        cache->setParameters(scroll);
        player->gpu().cachesInUse = true;
        node->setDirty(SObject::kChanged);
        showFrame(2);
        EXPECT_EQ(node->activeBitmapCache() != nullptr, *cached != 0) << "a scroll rectangle alone holds no surface";
        EXPECT_LE(differenceFromTwin(0, 0, kTwinOffset, 80, kTwinOffset), 1);
        EXPECT_EQ(window.pixel(45, 25), 0xffd02020u) << "the sprite inside the window";
        EXPECT_EQ(window.pixel(55, 15), 0xffffffffu) << "and nothing of it outside";
    }
}

} // namespace
} // namespace vyr
