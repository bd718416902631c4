// Bitmap fills of movies played on the headless stage: which quality
// smooths them, and where a magnified bitmap's pixels fall.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ios/MovieStage.h"
#include "tests/platform/ios/StageTestSupport.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"

namespace vyr {
namespace {

constexpr uint32_t kWhiteStage = 0xffffffff;

class BitmapFillMovieTest : public stagetest::StageFixture {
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
        std::filesystem::remove_all(folder);
        StageFixture::TearDown();
    }

    // The first frame of a movie whose one shape, the rectangle from 40 px
    // to 64 px across and 0 to 8 px down, is filled with bitmap 1 drawn
    // through the matrix, by default eight times its size from x = 40 px.
    void showMovie(int32_t version, const std::string& bitmap, const std::string& fillOptions, int32_t frames = 1,
                   const std::string& matrix = "scale 160 160 translate 40px 0")
    {
        std::string text = "movie version " + std::to_string(version) + " size 80px 16px rate 30\n"
                           "background #ffffff\n"
                           "bitmap 1 lossless " + bitmap + "\n"
                           "shape 2\n"
                           "  fill bitmap 1 " + fillOptions + " matrix " + matrix + "\n"
                           "  move 40px 0\n  fill0 1\n  to 64px 0\n  to 64px 8px\n  to 40px 8px\n  to 40px 0\n"
                           "end\n"
                           "place 2 depth 1\n";
        for (int32_t i = 0; i < frames; ++i)
            text += "frame\n";
        const std::vector<uint8_t> bytes =
            swfbuild::MovieWriter::write(swfbuild::MovieDescription::build("fill.swfd", text, ".").movie);
        const std::filesystem::path path = folder / "fill.swf";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        stage.emplace(*player, window, *tagHost);
        std::string error;
        ASSERT_TRUE(stage->load(path.string(), error)) << error;
    }

    // The colours of row 4 across the shape.
    std::set<uint32_t> coloursAcross() const
    {
        std::set<uint32_t> colours;
        for (int32_t x = 40; x < 64; ++x)
            colours.insert(window.pixel(x, 4));
        return colours;
    }

    std::filesystem::path folder;
    std::optional<MovieStage> stage;
};

// A bitmap of a black and a white pixel (palette entries, opaque),
// clipped: nearest shows the two colours, smoothing the shades between.
TEST_F(BitmapFillMovieTest, SmoothedFillsAreBilinearFromMediumQualityInNewerMovies)
{
    struct Case {
        const char* name;
        int32_t version;
        int32_t quality;
        const char* options;
        int32_t frames;
        bool smoothed;
    } const cases[] = {
        {"version 10 at medium", 10, 1, "clipped", 1, true},
        {"version 10 at high", 10, 2, "clipped", 1, true},
        {"version 10 at low", 10, 0, "clipped", 1, false},
        {"version 10, not smoothed", 10, 1, "clipped hard", 1, false},
        {"version 7 of one frame at medium", 7, 1, "clipped", 1, true},
        {"version 7 of two frames at medium", 7, 1, "clipped", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->renderQuality().quality = c.quality;
        showMovie(c.version, "format 3 gradient 2 1 #000000 #ffffff", c.options, c.frames);
        const std::set<uint32_t> colours = coloursAcross();
        if (c.smoothed) {
            EXPECT_GT(colours.size(), 4u);
        } else {
            EXPECT_EQ(colours, (std::set<uint32_t>{0xff000000, 0xffffffff}));
        }
        EXPECT_EQ(window.pixel(39, 4), kWhiteStage);
        stage.reset();
    }
}

// A checkerboard of single black and white pixels drawn at 1 / 1.9 of its
// size: sampled bilinear its pixels range from nearly black to nearly
// white, averaged over each pixel's footprint (at the best quality only)
// they stay near mid grey.
TEST_F(BitmapFillMovieTest, MinifiedFillsAreAveragedAtTheBestQuality)
{
    for (const bool best : {false, true}) {
        SCOPED_TRACE(best ? "best" : "high");
        player->renderQuality().quality = 2;
        player->renderQuality().bestQuality = best;
        showMovie(10, "format 3 checker 40 40 1 #000000 #ffffff", "", 1, "scale 10.526316 10.526316 translate 40px 0");
        int32_t darkest = 255, lightest = 0;
        for (int32_t x = 41; x < 63; ++x) {
            const int32_t green = int32_t(window.pixel(x, 4) >> 8 & 0xff);
            darkest = std::min(darkest, green);
            lightest = std::max(lightest, green);
        }
        if (best) {
            EXPECT_GE(darkest, 90);
            EXPECT_LE(lightest, 170);
        } else {
            EXPECT_LT(darkest, 60);
            EXPECT_GT(lightest, 195);
        }
        stage.reset();
    }
    player->renderQuality().bestQuality = false;
}

// Each bitmap pixel covers eight device pixels from the shape's left edge:
// columns 40-47, 48-55 and 56-63, at every quality.
TEST_F(BitmapFillMovieTest, MagnifiedPixelsStartAtTheirOwnColumns)
{
    for (const int32_t quality : {0, 1, 2}) {
        SCOPED_TRACE(quality);
        player->renderQuality().quality = quality;
        showMovie(10, "gradient 3 1 #ff0000 #0000ff", "hard");
        for (int32_t x = 40; x < 64; ++x) {
            const uint32_t expected = x < 48 ? 0xffff0000 : x < 56 ? 0xff80007f : 0xff0000ff;
            EXPECT_EQ(window.pixel(x, 4), expected) << "column " << x;
        }
        stage.reset();
    }
}

} // namespace
} // namespace vyr
