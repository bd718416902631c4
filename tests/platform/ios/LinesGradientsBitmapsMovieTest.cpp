// The movie of lines, gradients and bitmap fills played on the stage at the
// default quality and at 8X8, each frame compared with cairo's drawing of
// the same pieces, described beside the movie as a scene
// (lines-gradients-bitmaps.scene; `scenepng` draws it for a person, and
// `vyr --headless --frames 4 --png DIR` writes the movie's frames).
//
// A pixel is wrong when a channel lies outside the range the judge's pixel
// and its eight neighbours span, widened by 2 levels: where an edge crosses
// a pixel the two pictures may place it a sub-pixel apart, inside a shape
// they differ by rounding alone. Gradients are widened by a ramp step more,
// as the rasterizer reads its ramp at a whole step where cairo interpolates
// between steps; lines of a pixel or less by a sub-sample a sub-row. cairo
// judges lines as the rasterizer samples them, at the anti-aliasing factor
// (a thin line's coverage is counted in sub-samples), and hinted lines
// where hinting puts them, on pixel columns; fills it judges with its own
// anti-aliasing, reading gradients and bitmaps where the rasterizer reads
// them, once a pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ios/MovieStage.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTarget.h"
#include "tests/platform/ios/StageTestSupport.h"
#include "tools/scene/Scene.h"

namespace vyr {
namespace {

// Levels by which a pixel may leave its judge's neighbourhood range.
constexpr int32_t kRoundingLevels = 2;
// The 8X8 quality: a factor of 8.
constexpr int32_t kEightByEight = 3;

// The movie's three bands of pieces, one above the other.
struct Section {
    const char* name;
    int32_t y0, y1;
    scene::CairoCoverage coverage;
};

constexpr Section kLines{"lines", 0, 132, scene::CairoCoverage::kSampledAtFactor};
constexpr Section kGradients{"gradients", 132, 254, scene::CairoCoverage::kAntialiased};
constexpr Section kBitmaps{"bitmaps", 254, 360, scene::CairoCoverage::kAntialiased};

struct JudgeCase {
    Section section;
    // The player's quality level; negative keeps its default.
    int32_t quality;
    const char* name;
    // Set while the rasterizer is known to paint the section wrongly: the
    // fault, which skips the comparison.
    const char* knownFault = nullptr;
};

void PrintTo(const JudgeCase& c, std::ostream* out)
{
    *out << c.name;
}

// What each pixel may differ by: rounding, on gradients a ramp step, and
// on lines of a pixel or less a sub-sample on each sub-row, as both their
// edges cross the same pixels and none of their pixels is wholly covered.
std::vector<int32_t> allowanceOf(const scene::Scene& described)
{
    std::vector<int32_t> levels(size_t(described.width) * size_t(described.height), kRoundingLevels);
    for (const scene::Shape& shape : described.shapes) {
        const scene::PixelBox box = scene::shapeBox(described, shape);
        const bool thin = shape.stroke && shape.stroke->width <= 1;
        const int32_t step = thin ? 255 / described.factor : scene::rampStep(shape.paint);
        for (int32_t y = box.y0; y < box.y1; ++y) {
            for (int32_t x = box.x0; x < box.x1; ++x) {
                int32_t& level = levels[size_t(y) * size_t(described.width) + size_t(x)];
                level = std::max(level, kRoundingLevels + step);
            }
        }
    }
    return levels;
}

struct Judgement {
    int32_t wrong = 0;
    int32_t firstX = -1, firstY = -1;
    uint32_t ours = 0, judged = 0;
};

Judgement judge(const scene::Picture& ours, const scene::Picture& judged, const std::vector<int32_t>& allowance,
                const Section& section)
{
    Judgement result;
    const int32_t width = ours.width;
    for (int32_t y = section.y0; y < section.y1; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const size_t at = size_t(y) * size_t(width) + size_t(x);
            bool inside = true;
            for (int shift = 0; shift < 24 && inside; shift += 8) {
                int32_t low = 255, high = 0;
                for (int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, ours.height - 1); ++ny) {
                    for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, width - 1); ++nx) {
                        const int32_t level =
                            int32_t(judged.pixels[size_t(ny) * size_t(width) + size_t(nx)] >> shift & 0xff);
                        low = std::min(low, level);
                        high = std::max(high, level);
                    }
                }
                const int32_t level = int32_t(ours.pixels[at] >> shift & 0xff);
                inside = level >= low - allowance[at] && level <= high + allowance[at];
            }
            if (inside)
                continue;
            if (result.wrong++ == 0) {
                result.firstX = x;
                result.firstY = y;
                result.ours = ours.pixels[at];
                result.judged = judged.pixels[at];
            }
        }
    }
    return result;
}

scene::Scene readScene(int32_t factor)
{
    std::ifstream file(VYR_LINES_SCENE);
    std::stringstream text;
    text << file.rdbuf();
    scene::Scene described;
    std::string error;
    EXPECT_TRUE(scene::parseScene(text.str(), described, error)) << VYR_LINES_SCENE << ": " << error;
    described.factor = factor;
    return described;
}

scene::Picture windowPicture(const host::HeadlessView& window)
{
    scene::Picture picture{window.width(), window.height(),
                           std::vector<uint32_t>(size_t(window.width()) * size_t(window.height()))};
    for (int32_t y = 0; y < window.height(); ++y) {
        for (int32_t x = 0; x < window.width(); ++x)
            picture.pixels[size_t(y) * size_t(window.width()) + size_t(x)] = window.pixel(x, y) | 0xff000000u;
    }
    return picture;
}

class LinesGradientsBitmapsMovieTest : public stagetest::StageFixture,
                                       public testing::WithParamInterface<JudgeCase> {};

TEST_P(LinesGradientsBitmapsMovieTest, FramesMatchTheSceneDrawnByCairo)
{
    const JudgeCase& c = GetParam();
    if (c.knownFault)
        GTEST_SKIP() << c.knownFault;
    if (c.quality >= 0)
        player->setQuality(c.quality);
    MovieStage stage(*player, window, *tagHost);
    std::string error;
    ASSERT_TRUE(stage.load(VYR_LINES_MOVIE, error)) << error;
    const int32_t factor = stage.displayList()->stageTarget()->antialiasFactor();
    const scene::Scene described = readScene(factor);
    ASSERT_EQ(described.width, window.width());
    ASSERT_EQ(described.height, window.height());
    const scene::Picture judged = scene::paintCairo(described, c.section.coverage);
    const std::vector<int32_t> allowance = allowanceOf(described);
    stagetest::StageFramesObserver frames(stage);
    // Both frames of the movie, which shows the same pieces in each.
    for (int32_t turn = 0; turn < 2; ++turn) {
        if (turn > 0) {
            ASSERT_EQ(runTicks(frames, 2), ShellLoop::Stop::Frames) << frames.error;
        }
        SCOPED_TRACE(testing::Message() << "frame " << stage.framesShown() << ", factor " << factor);
        const scene::Picture ours = windowPicture(window);
        const Judgement result = judge(ours, judged, allowance, c.section);
        EXPECT_EQ(result.wrong, 0) << "first at " << result.firstX << "," << result.firstY << ": ours " << std::hex
                                   << result.ours << ", cairo's " << result.judged;
        if (result.wrong > 0) {
            scene::writeFailureComparison(testing::TempDir(), std::string("lines-gradients-bitmaps-") + c.name + "-frame-" +
                                                                  std::to_string(stage.framesShown()),
                                          ours, judged);
        }
    }
}

// The stage is opaque: every pixel of a frame, and of the PNG file written
// from it, has alpha 255. The sections above judge colour alone.
class LinesGradientsBitmapsFrameTest : public stagetest::StageFixture {};

TEST_F(LinesGradientsBitmapsFrameTest, FramesAreOpaque)
{
    MovieStage stage(*player, window, *tagHost);
    std::string error;
    ASSERT_TRUE(stage.load(VYR_LINES_MOVIE, error)) << error;
    int32_t translucent = 0;
    for (int32_t y = 0; y < window.height(); ++y) {
        for (int32_t x = 0; x < window.width(); ++x) {
            if (window.pixel(x, y) >> 24 != 0xff && translucent++ == 0)
                ADD_FAILURE() << "first at " << x << "," << y << ": " << std::hex << window.pixel(x, y);
        }
    }
    EXPECT_EQ(translucent, 0);
}

INSTANTIATE_TEST_SUITE_P(Sections, LinesGradientsBitmapsMovieTest,
                         testing::Values(JudgeCase{kLines, -1, "lines_default_quality"},
                                         JudgeCase{kLines, kEightByEight, "lines_8x8"},
                                         JudgeCase{kGradients, -1, "gradients_default_quality"},
                                         JudgeCase{kGradients, kEightByEight, "gradients_8x8"},
                                         JudgeCase{kBitmaps, -1, "bitmaps_default_quality"},
                                         JudgeCase{kBitmaps, kEightByEight, "bitmaps_8x8"}),
                         [](const testing::TestParamInfo<JudgeCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vyr
