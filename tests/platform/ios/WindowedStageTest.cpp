// The stage on a display: the demo movie played in the process's window
// shows, read back from the display server, the frames a headless stage
// shows; and the main program in a window ends, with status 0, when its
// window is closed.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/eagl/EaglContext.h"
#include "host/window/SdlWindow.h"
#include "platform/ios/player/CTPlayerConfiguration.h"
#include "player/display/DisplayList.h"
#include "tests/host/ProcessExit.h"
#include "tests/host/XWindowPixels.h"
#include "tests/platform/ios/SceneJudgement.h"
#include "tests/platform/ios/StageTestSupport.h"

extern char** environ;

namespace vyr {
namespace {

using Picture = scene::Picture;

class WindowedStageTest : public TVgc::OwnedGCFixture {
protected:
    void SetUp() override
    {
        OwnedGCFixture::SetUp();
        if (!windowtest::haveDisplay())
            GTEST_SKIP() << "no display server";
        std::string error;
        window = host::SdlWindow::open("stage test", host::DeviceProfile::current(), 1, &error);
        ASSERT_NE(window, nullptr) << error;
        // The stage views' GL context belongs to the window's display, as in
        // the main program.
        host::EaglContext::useDisplay(window->nativeWindow().display);
    }
    void TearDown() override
    {
        host::EaglContext::useDisplay(nullptr);
        window.reset();
        OwnedGCFixture::TearDown();
    }

    // The demo movie played on a stage over the view, with a player (of the
    // render mode, "" for the descriptor's) and a virtual clock of its own:
    // the pictures capture takes when the stage shows each of the frames.
    std::vector<Picture> playDemo(host::HeadlessView& view, const std::vector<int32_t>& frames,
                                  const std::function<Picture()>& capture, const char* renderMode = "")
    {
        CTPlayerConfiguration::overrideRenderMode(renderMode);
        host::VirtualClock clock{5000};
        host::VirtualRunLoop loop{clock};
        clock.install();
        host::RunLoop::installMain(&loop);
        std::vector<Picture> pictures;
        {
            TVgc::GCThreadScope scope(gc);
            auto globals = std::make_unique<CTGlobals>();
            auto* player = static_cast<CTPlayer*>(globals->createPlatformPlayer(gc));
            {
                stagetest::StageTagHost tagHost(player);
                MovieStage stage(*player, view, tagHost);
                CTAppStageView stageView(view, 1.0);
                stageView.setPlayer(player);
                // The GL contexts draw the surface the player describes from it.
                player->attachStageView(&stageView);
                std::string error;
                EXPECT_TRUE(stage.load(VYR_DEMO_MOVIE, error)) << error;
                drewWithGpu = stage.displayList()->getGPURenderer() != nullptr;
                stagetest::StageFramesObserver observer(stage);
                ShellOptions options;
                options.headless = true;
                options.frames = 2;
                for (int32_t frame : frames) {
                    while (stage.framesShown() < frame && !HasFailure())
                        EXPECT_EQ(ShellLoop(*player, loop, &observer).run(options), ShellLoop::Stop::Frames) << observer.error;
                    pictures.push_back(capture());
                }
                player->detachStageView();
            }
            delete player;
        }
        CTPlayerConfiguration::overrideRenderMode("");
        host::RunLoop::installMain(nullptr);
        clock.uninstall();
        return pictures;
    }

    std::unique_ptr<host::SdlWindow> window;
    // Whether the last stage played drew through a GPU renderer.
    bool drewWithGpu = false;
};

Picture windowShows(host::SdlWindow& window)
{
    Picture picture{window.width(), window.height(), windowtest::readWindow(window.nativeWindow(), window.width(), window.height())};
    for (uint32_t& pixel : picture.pixels)
        pixel |= 0xff000000u;
    return picture;
}

// Every pixel of each picture equal.
void expectSamePictures(const std::vector<Picture>& shown, const std::vector<Picture>& expected,
                        const std::vector<int32_t>& frames)
{
    ASSERT_EQ(shown.size(), expected.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << frames[i]);
        ASSERT_EQ(shown[i].width, expected[i].width);
        ASSERT_EQ(shown[i].height, expected[i].height);
        ASSERT_EQ(shown[i].pixels.size(), expected[i].pixels.size()) << "the window could not be read";
        int32_t wrong = 0;
        for (size_t p = 0; p < shown[i].pixels.size(); ++p) {
            if (shown[i].pixels[p] != expected[i].pixels[p] && wrong++ == 0)
                ADD_FAILURE() << "first wrong pixel at " << p % size_t(shown[i].width) << "," << p / size_t(shown[i].width)
                              << ": " << std::hex << shown[i].pixels[p] << " for " << expected[i].pixels[p];
        }
        EXPECT_EQ(wrong, 0);
    }
}

// The software frames, painted into the window's memory and shown through
// SDL's window surface, are those a headless stage paints.
TEST_F(WindowedStageTest, WindowShowsTheFramesOfAHeadlessStage)
{
    const std::vector<int32_t> frames = {1, 6, 17};
    host::HeadlessView headless;
    const std::vector<Picture> expected = playDemo(headless, frames, [&] { return stagetest::windowPicture(headless); });
    const std::vector<Picture> shown = playDemo(*window, frames, [&] { return windowShows(*window); });
    EXPECT_FALSE(window->presented().empty())
        << "the software frames reached the window through its memory and SDL's window surface";
    expectSamePictures(shown, expected, frames);
}

// The gpu render mode draws the stage with the GPU renderer, into the
// window through its EGL surface and headless into a renderbuffer read
// back: the same frames.
TEST_F(WindowedStageTest, InTheGpuModeTheWindowShowsTheFramesOfAHeadlessGpuStage)
{
    const std::vector<int32_t> frames = {1, 6, 17};
    host::HeadlessView headless;
    const std::vector<Picture> expected =
        playDemo(headless, frames, [&] { return stagetest::windowPicture(headless); }, "gpu");
    ASSERT_TRUE(drewWithGpu) << "the headless stage drew with the GPU";
    const std::vector<Picture> shown = playDemo(*window, frames, [&] { return windowShows(*window); }, "gpu");
    ASSERT_TRUE(drewWithGpu) << "the window's stage drew with the GPU";
    EXPECT_TRUE(window->presented().empty()) << "frames went through GL into the window, not through its memory";
    expectSamePictures(shown, expected, frames);
}

TEST(WindowedProgramTest, ClosingTheWindowEndsTheProgramWithStatusZero)
{
    if (!windowtest::haveDisplay())
        GTEST_SKIP() << "no display server";
    const std::string log = testing::TempDir() + "windowed-program-" + std::to_string(getpid()) + ".log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const char* argv[] = {VYR_PROGRAM, "--window", "--verbose", VYR_SCRIPTED_MOVIE, nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, VYR_PROGRAM, &actions, nullptr, const_cast<char* const*>(argv), environ), 0);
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
    if (shown)
        server.askToClose(shown);
    const int status = windowtest::waitForExit(pid, std::chrono::seconds(60));
    if (status < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    std::ifstream in(log);
    std::stringstream output;
    output << in.rdbuf();
    EXPECT_EQ(status, 0) << output.str();
    EXPECT_NE(output.str().find("main loop ended by the application's termination"), std::string::npos) << output.str();
    std::filesystem::remove(log);
}

} // namespace
} // namespace vyr
