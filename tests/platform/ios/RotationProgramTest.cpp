// The main program plays the rotation demo headless: the movie turns its
// stage on its second frame through the application's root view
// controller, the frames written after it are on their side, the movie's
// "resize" listener has put its marker in the turned stage's bottom right
// corner, and the "orientationChange" the controller sends once the
// rotation ended has painted it blue.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/ios/RotationDemo.h"
#include "tests/platform/ios/ProgramFrames.h"
#include "tests/platform/ios/WrittenFrame.h"
#include "tools/scene/ScenePictures.h"

namespace vyr {
namespace {

constexpr int32_t kStageWidth = 120;
constexpr int32_t kStageHeight = 200;
constexpr uint32_t kWhite = 0xffffffff;
constexpr uint32_t kMarker = 0xff000000u | uint32_t(kRotationDemoMarkerColor);
constexpr uint32_t kTurnedMarker = 0xff000000u | uint32_t(kRotationDemoTurnedColor);

uint32_t pixelAt(const scene::Picture& picture, int32_t x, int32_t y)
{
    return picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)];
}

// The marker fills the frame's bottom right corner; the rest of the
// frame's corners show the stage's white.
void expectMarkerInTheBottomRightCorner(const scene::Picture& frame, uint32_t marker)
{
    const int32_t side = int32_t(kRotationDemoMarker);
    for (const auto& [x, y] : {std::pair{frame.width - 1, frame.height - 1},
                               std::pair{frame.width - side, frame.height - side}})
        EXPECT_EQ(pixelAt(frame, x, y), marker) << x << "," << y;
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{frame.width - 1, 0}, std::pair{0, frame.height - 1},
                               std::pair{frame.width - side - 1, frame.height - 1}})
        EXPECT_EQ(pixelAt(frame, x, y), kWhite) << x << "," << y;
}

TEST(RotationProgramTest, TheStageTurnedByScriptThroughTheRootViewControllerIsWrittenOnItsSideWithTheMarkerInItsNewCorner)
{
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / ("rotation-frames-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string log = (folder / "vyr.log").string();
    const std::string command = std::string(VYR_PROGRAM) + " --headless --frames 40 --png " + folder.string() + " " +
                                VYR_ROTATION_DEMO + " >" + log + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command << "; see " << log;
    const std::vector<std::filesystem::path> shown = stagetest::framesInOrder(folder);
    ASSERT_GE(shown.size(), 4u);
    // The first frame is drawn before the movie's first frame script places
    // the marker; the second is the last before the turn.
    const std::optional<scene::Picture> first = stagetest::readFramePng(shown[1].string());
    const std::optional<scene::Picture> last = stagetest::readFramePng(shown.back().string());
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->width, kStageWidth);
    EXPECT_EQ(first->height, kStageHeight);
    expectMarkerInTheBottomRightCorner(*first, kMarker);
    EXPECT_EQ(last->width, kStageHeight) << "turned on its side";
    EXPECT_EQ(last->height, kStageWidth);
    expectMarkerInTheBottomRightCorner(*last, kTurnedMarker);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace vyr
