// The movie of lines, gradients and bitmap fills played on the stage at the
// default quality and at 8X8, each frame compared with cairo's drawing of
// the same pieces, described beside the movie as a scene
// (lines-gradients-bitmaps.scene; `scenepng` draws it for a person, and
// `vyr --headless --frames 4 --png DIR` writes the movie's frames).
//
// A pixel may leave its judge's neighbourhood range (SceneJudgement.h) by 2
// levels. Gradients are widened by a ramp step more,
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
#include "tests/platform/ios/SceneJudgement.h"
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

class LinesGradientsBitmapsMovieTest : public stagetest::StageFixture,
                                       public testing::WithParamInterface<JudgeCase> {};

TEST_P(LinesGradientsBitmapsMovieTest, FramesMatchTheSceneDrawnByCairo)
{
    const JudgeCase& c = GetParam();
    if (c.knownFault)
        GTEST_SKIP() << c.knownFault;
    if (c.quality >= 0)
        player->renderQuality().quality = c.quality;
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
        const scene::Picture ours = stagetest::windowPicture(window);
        const stagetest::Judgement result = stagetest::judgeRows(ours, judged, allowance, c.section.y0, c.section.y1);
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
