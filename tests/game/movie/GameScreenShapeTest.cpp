// The game's landscape movie on the screen the main program is given: its
// first frame turns the stage right, which on a portrait screen makes the
// portrait frame with the stage at three quarters from y 224, and on a
// landscape screen, a device held on its side, keeps the landscape frame
// with the stage one to one.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tools/swf/PngFile.h"

namespace coreplayer::test {
namespace {

// Half a second in: the loading screen's two panels have closed over the stage.
constexpr int kFrames = 30;
constexpr uint32_t kPanel = 0xff1b1c20;

TEST(GameScreenShapeTest, TheFrameTakesTheShapeOfTheScreenAndTheStageFollows)
{
    const struct {
        const char* screen;
        int32_t width;
        int32_t height;
        // A pixel near the frame's top left corner: the stage's, or the
        // black above a stage shown smaller.
        uint32_t topLeft;
    } cases[] = {{"768x1024", 768, 1024, 0xff000000}, {"1024x768", 1024, 768, kPanel}};
    const std::string movieDir = GAME_MOVIE_DIR;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        const std::filesystem::path folder =
            std::filesystem::path(::testing::TempDir()) / ("game-screen-" + std::to_string(::getpid()));
        const std::string command = "XDG_DATA_HOME=" + (folder / "device").string() +
                                    " ASAN_OPTIONS=intercept_tls_get_addr=0:detect_leaks=0 " + std::string(VYR_PROGRAM) +
                                    " --headless --screen " + c.screen + " --frames " + std::to_string(kFrames) +
                                    " --png " + (folder / "frames").string() + " --bundle " + movieDir +
                                    "/bundle app:/game.swf > /dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        char name[32];
        std::snprintf(name, sizeof name, "frame-%04d.png", kFrames);
        const swfbuild::Pixels pixels = swfbuild::PngFile::read((folder / "frames" / name).string());
        EXPECT_EQ(pixels.width, c.width);
        EXPECT_EQ(pixels.height, c.height);
        if (pixels.width == c.width && pixels.height == c.height) {
            EXPECT_EQ(pixels.argb[10 * size_t(c.width) + 10], c.topLeft);
            EXPECT_EQ(pixels.argb[size_t(c.height / 2) * size_t(c.width) + 10], kPanel) << "the stage in the middle";
        }
        std::filesystem::remove_all(folder);
    }
}

} // namespace
} // namespace coreplayer::test
