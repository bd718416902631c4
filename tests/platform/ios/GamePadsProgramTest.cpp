// The main program plays the game pads demo headless with a pad file: the
// pad SDL's virtual driver attaches reaches the movie's GameInput, which
// enables it, and the marker the movie shows while the pad is there moves
// with the A button and the d-pad as the file presses and releases them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/ios/GamePadsDemo.h"
#include "tests/platform/ios/ProgramFrames.h"
#include "tests/platform/ios/WrittenFrame.h"
#include "tools/scene/ScenePictures.h"

namespace vyr {
namespace {

constexpr uint32_t kMarker = 0xff000000u | uint32_t(kGamePadsDemoMarkerColor);

// The marker's top left corner in the frame, or "none".
std::string markerIn(const scene::Picture& frame)
{
    for (int32_t y = 0; y < frame.height; ++y) {
        for (int32_t x = 0; x < frame.width; ++x) {
            if (frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)] == kMarker)
                return std::to_string(x) + "," + std::to_string(y);
        }
    }
    return "none";
}

TEST(GamePadsProgramTest, APadOfThePadFileIsHeardByTheMovieWhileItComesPressesAndGoes)
{
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / ("game-pads-frames-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "png");
    const std::string pads = (folder / "press.pads").string();
    std::ofstream(pads) << "# One pad comes, holds A and d-pad up in turn, lets go and leaves.\n"
                           "100 attach Test/Pad\n"
                           "300 down dpup\n"
                           "400 down a\n"
                           "500 up dpup\n"
                           "600 up a\n"
                           "700 detach\n";
    const std::string log = (folder / "vyr.log").string();
    const std::string command = "SDL_VIDEODRIVER=dummy " + std::string(VYR_PROGRAM) + " --headless --frames 54 --png " +
                                (folder / "png").string() + " --pads " + pads + " " + VYR_GAME_PADS_DEMO + " >" + log +
                                " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command << "; see " << log;
    const std::vector<std::filesystem::path> shown = stagetest::framesInOrder(folder / "png");
    std::vector<std::string> places;
    for (const std::filesystem::path& path : shown) {
        const std::optional<scene::Picture> frame = stagetest::readFramePng(path.string());
        ASSERT_TRUE(frame) << path;
        places.push_back(markerIn(*frame));
    }
    // The movie's frames come every 1/30 s; each case is a frame in the
    // middle of a span between two actions of the file.
    struct Case {
        size_t frame;
        const char* place;
        const char* what;
    };
    const Case cases[] = {
        {1, "none", "no pad yet"},
        {6, "0,30", "the pad came"},
        {11, "0,0", "d-pad up held: -1"},
        {14, "30,0", "and A: 1"},
        {17, "30,30", "up let go"},
        {20, "0,30", "A let go"},
        {25, "none", "the pad went"},
    };
    ASSERT_GE(places.size(), 26u);
    for (const Case& c : cases)
        EXPECT_EQ(places[c.frame], c.place) << c.what << " (frame " << c.frame << ")";
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace vyr
