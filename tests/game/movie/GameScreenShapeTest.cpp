// The game's landscape movie on the screen the main program is given: its
// first frame turns the stage right, which on a portrait screen makes the
// portrait frame with the stage at three quarters from y 224, and on a
// landscape screen, a device held on its side, keeps the landscape frame
// with the stage one to one. In a window of a display server of the test's
// own, on the machine's own screen, the bundle's descriptor asks for
// landscape, and the window opens on its side.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/host/OwnDisplay.h"
#include "tests/host/ProcessExit.h"
#include "tests/host/ScopedEnvironment.h"
#include "tests/host/XWindowPixels.h"
#include "tools/swf/PngFile.h"

extern char** environ;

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
        // A pixel near the frame's top left corner: the stage's, or above a
        // stage shown smaller the movie's background colour, the dark green
        // of the weapons' backdrop.
        uint32_t topLeft;
    } cases[] = {{"768x1024", 768, 1024, 0xff1c4030}, {"1024x768", 1024, 768, kPanel}};
    const std::string movieDir = GAME_MOVIE_DIR;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        const std::filesystem::path folder =
            std::filesystem::path(::testing::TempDir()) / ("game-screen-" + std::to_string(::getpid()));
        const std::string command = "XDG_DATA_HOME=" + (folder / "device").string() +
                                    " ASAN_OPTIONS=intercept_tls_get_addr=0:detect_leaks=0 " + std::string(VYR_PROGRAM) +
                                    " --headless --screen " + c.screen + " --frames " + std::to_string(kFrames) +
                                    " --png " + (folder / "frames").string() + " --png-ticks " +
                                    std::to_string(kFrames) + " --bundle " + movieDir +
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

TEST(GameWindowTest, TheWindowOpensLandscapeAsTheDescriptorAsks)
{
    windowtest::OwnDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    hosttest::ScopedEnvironment onIt("DISPLAY", display.name().c_str());
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("game-window-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string log = (folder / "run.txt").string();
    const std::string bundle = std::string(GAME_MOVIE_DIR) + "/bundle";
    // A store of its own, so that the user's is left alone.
    const std::string data = "XDG_DATA_HOME=" + (folder / "device").string();
    std::vector<std::string> environment = {data, "ASAN_OPTIONS=intercept_tls_get_addr=0:detect_leaks=0"};
    for (char** entry = environ; *entry; ++entry) {
        const std::string line = *entry;
        if (line.rfind("XDG_DATA_HOME=", 0) != 0 && line.rfind("ASAN_OPTIONS=", 0) != 0)
            environment.push_back(line);
    }
    std::vector<char*> envp;
    for (std::string& line : environment)
        envp.push_back(line.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const char* argv[] = {VYR_PROGRAM, "--window", "--bundle", bundle.c_str(), "app:/game.swf", nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, VYR_PROGRAM, &actions, nullptr, const_cast<char* const*>(argv), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);

    windowtest::ServerConnection server;
    EXPECT_TRUE(server.open());
    unsigned long shown = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!shown && std::chrono::steady_clock::now() < deadline && waitpid(pid, nullptr, WNOHANG) == 0) {
        shown = server.open() ? server.windowOfProcess(pid) : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_NE(shown, 0u) << "the program showed no window";
    int32_t width = 0, height = 0;
    if (shown) {
        EXPECT_TRUE(server.windowSize(shown, width, height));
        server.askToClose(shown);
    }
    const int status = windowtest::waitForExit(pid, std::chrono::seconds(60));
    if (status < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    std::ifstream in(log);
    std::stringstream output;
    output << in.rdbuf();
    EXPECT_EQ(status, 0) << output.str();
    EXPECT_GT(width, height) << "a landscape window, not " << width << " x " << height;
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace coreplayer::test
