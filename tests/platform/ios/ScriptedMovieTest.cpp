// The scripted demo movie (tools/swf/demo/scripted.swfd) on the stage: its
// document class, compiled into the main program, draws a ground, a square
// and a ball through the drawing API; the square runs 5 px on every frame
// and is back at 20 once past 180, the ball hops 50 px at each touch or
// press on it and is back at 40 once past 160. Frames are driven tick by
// tick on the virtual clock, touches and presses through the player's
// pointer routing, and every frame is judged by cairo's drawing of the
// scene the script should have left; the main program, run headless,
// writes the same frames as PNG files.

#include <unistd.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramFrames.h"
#include "platform/ios/ScriptedDemo.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "player/core/player/PointerInput.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTarget.h"
#include "player/swf/ScriptCoreTagHost.h"
#include "tests/platform/ios/SceneJudgement.h"
#include "tests/platform/ios/StageTestSupport.h"
#include "tests/platform/ios/WrittenFrame.h"
#include "tests/vm/core/StringConsole.h"
#include "tools/scene/Scene.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/core/TryFrame.h"

namespace vyr {
namespace {

using coreplayer::PointerInput;
using coreplayer::TouchEventData;

// Levels by which a pixel may leave its judge's neighbourhood range.
constexpr int32_t kScriptedRoundingLevels = 2;

// Where the script should have left its objects, in stage pixels.
struct ScriptedScene {
    double runnerX;
    double hopperX;
};

// The scene in the scene tool's words: the ground 20 px high at the foot
// of the stage, the square of side 20 at y 40, the ball of radius 20 at
// y 95 in the eight quadratic arcs the drawing API makes of a circle.
std::string scriptedSceneText(const ScriptedScene& s, int32_t factor)
{
    std::ostringstream text;
    text << "size 200 150\nfactor " << factor << "\nformat opaque\nbackground f0f0e0\n";
    text << "fill ff3a7d44\nmove 0 130\nline 200 130\nline 200 150\nline 0 150\nclose\n";
    const double x0 = s.runnerX - 10, x1 = s.runnerX + 10;
    text << "fill ff2050c0\nmove " << x0 << " 30\nline " << x1 << " 30\nline " << x1 << " 50\nline " << x0
         << " 50\nclose\n";
    constexpr double kPi = 3.14159265358979323846;
    const double radius = 20, cx = s.hopperX, cy = 95;
    const double controlRadius = radius / std::cos(kPi / 8);
    text << "fill ffd02020\nmove " << cx + radius << " " << cy << "\n";
    for (int i = 0; i < 8; ++i) {
        const double middle = (i + 0.5) * kPi / 4, end = (i + 1) * kPi / 4;
        text << "curve " << cx + controlRadius * std::cos(middle) << " " << cy + controlRadius * std::sin(middle) << " "
             << cx + radius * std::cos(end) << " " << cy + radius * std::sin(end) << "\n";
    }
    text << "close\n";
    return text.str();
}

// What cairo paints of the scene, and the pixels judged against it.
struct ScriptedJudge {
    scene::Picture judged;
    std::vector<int32_t> allowance;
};

ScriptedJudge scriptedJudge(const ScriptedScene& s, int32_t factor)
{
    scene::Scene described;
    std::string error;
    EXPECT_TRUE(scene::parseScene(scriptedSceneText(s, factor), described, error)) << error;
    ScriptedJudge judge{scene::paintCairo(described),
                        std::vector<int32_t>(size_t(described.width) * size_t(described.height),
                                             kScriptedRoundingLevels)};
    return judge;
}

void expectScene(const scene::Picture& ours, const ScriptedScene& s, int32_t factor, const std::string& name)
{
    const ScriptedJudge judge = scriptedJudge(s, factor);
    ASSERT_EQ(ours.width, judge.judged.width);
    ASSERT_EQ(ours.height, judge.judged.height);
    const stagetest::Judgement result = stagetest::judgeRows(ours, judge.judged, judge.allowance, 0, ours.height);
    const std::string where = "runner at " + std::to_string(s.runnerX) + ", hopper at " + std::to_string(s.hopperX);
    EXPECT_EQ(result.wrong, 0) << where << "; first at "
                               << result.firstX << "," << result.firstY << ": ours " << std::hex << result.ours
                               << ", cairo's " << result.judged;
    if (result.wrong > 0)
        scene::writeFailureComparison(testing::TempDir(), name, ours, judge.judged);
}

class ScriptedMovieTest : public stagetest::StageFixture {
protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        records[0] = bindScriptedDemo();
        razuvez::kCompiledAbcRecords = {records, 1};
        core = new coreplayer::PlayerVmCore(player, false);
        player->setVmCore(core);
        core->setConsoleStream(new (gc) razuvez::StringConsole(&console));
        razuvez::TryFrame frame;
        frame.enter(core);
        if (setjmp(frame.jmpbuf()) == 0) {
            core->initPlayerToplevel();
            frame.leave();
        } else {
            frame.resumeInCatch();
            frame.leave();
            FAIL() << "the player's toplevel did not start";
        }
        scriptHost.emplace(player);
        stage.emplace(*player, window, *scriptHost);
    }

    void TearDown() override
    {
        stage.reset();
        scriptHost.reset();
        core->setConsoleStream(nullptr);
        player->setVmCore(nullptr);
        delete core;
        razuvez::kCompiledAbcRecords = {};
        StageFixture::TearDown();
    }

    // One touch, began and ended at the stage point.
    bool touch(float x, float y)
    {
        TouchEventData data;
        data.id = ++touches;
        data.primaryPoint = true;
        data.x = x;
        data.y = y;
        bool handled = false;
        auto body = [&] {
            data.stage = TouchEventData::kBegan;
            player->pointerInput().dispatchTouchEvent(*stage->displayList(), data, &handled);
            data.stage = TouchEventData::kEnded;
            player->pointerInput().dispatchTouchEvent(*stage->displayList(), data, nullptr);
        };
        EXPECT_TRUE(coreplayer::PlayerEntryGuard::run(*player, body));
        return handled;
    }

    // A press and release of the mouse's left button at the stage point.
    bool press(int32_t x, int32_t y)
    {
        bool handled = false;
        auto body = [&] {
            PointerInput& input = player->pointerInput();
            input.dispatchMouseEvent(*stage->displayList(), PointerInput::kLeftDown, x, y, 1, &handled);
            input.dispatchMouseEvent(*stage->displayList(), PointerInput::kLeftUp, x, y, -1, nullptr);
        };
        EXPECT_TRUE(coreplayer::PlayerEntryGuard::run(*player, body));
        return handled;
    }

    const razuvez::CompiledAbcRecord* records[1] = {};
    coreplayer::PlayerVmCore* core = nullptr;
    std::string console;
    std::optional<coreplayer::ScriptCoreTagHost> scriptHost;
    std::optional<MovieStage> stage;
    int32_t touches = 0;
};

// The square's x on a frame: the document class is made before the first
// frame is shown, so that frame shows its objects where its constructor put
// them, and every later one the square a step on.
double runnerXOn(int32_t frame)
{
    constexpr int32_t kStepsInALap = 33;
    return 20 + 5 * ((frame - 1) % kStepsInALap);
}

TEST_F(ScriptedMovieTest, FramesShowTheMovesOfFramesTouchesAndPressesAsCairoDrawsThem)
{
    std::string error;
    ASSERT_TRUE(stage->load(VYR_SCRIPTED_MOVIE, error)) << error;
    const int32_t factor = stage->displayList()->stageTarget()->antialiasFactor();
    expectScene(stagetest::windowPicture(window), ScriptedScene{runnerXOn(1), 40}, factor, "scripted-frame-1");
    // Before the frame's ticks: a touch or press at the point, and whether
    // a listener heard it.
    struct Input {
        int32_t frame;
        bool isTouch;
        float x, y;
        bool heard;
    };
    const Input inputs[] = {
        {5, true, 40, 95, true},    // the ball, 40 -> 90
        {8, false, 90, 95, true},   // the ball, 90 -> 140
        {11, true, 150, 100, true}, // the ball off its centre, 140 past 160 -> 40
        {14, true, 90, 95, false},  // where the ball was: the root hears nothing
        {17, true, 20, 140, false}, // the ground
    };
    double hopperX = 40;
    const double hops[] = {90, 140, 40};
    size_t next = 0;
    stagetest::StageFramesObserver frames(*stage);
    for (int32_t frame = 2; frame <= 36; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        for (const Input& input : inputs) {
            if (input.frame != frame)
                continue;
            const bool heard = input.isTouch ? touch(input.x, input.y) : press(int32_t(input.x), int32_t(input.y));
            EXPECT_EQ(heard, input.heard) << input.x << "," << input.y;
            if (heard && next < std::size(hops))
                hopperX = hops[next++];
        }
        ASSERT_EQ(runTicks(frames, 2), ShellLoop::Stop::Frames) << frames.error;
        ASSERT_EQ(stage->framesShown(), frame);
        expectScene(stagetest::windowPicture(window), ScriptedScene{runnerXOn(frame), hopperX}, factor,
                    "scripted-frame-" + std::to_string(frame));
    }
    EXPECT_EQ(runnerXOn(33), 180) << "the last step of a lap";
    EXPECT_EQ(runnerXOn(34), 20);
    EXPECT_EQ(console, "") << "no script error was reported";
}

// The main program plays the movie headless and writes its frames: the
// square's steps, the ball where it was made.
TEST(ScriptedMovieProgramTest, TheMainProgramWritesTheFramesOfTheMoves)
{
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / ("scripted-frames-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string log = (folder / "vyr.log").string();
    const std::string command = std::string(VYR_PROGRAM) + " --headless --frames 24 --png " + folder.string() + " " +
                                VYR_SCRIPTED_MOVIE + " >" + log + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command << "; see " << log;
    // Two ticks a frame: the first frame and twelve more.
    const std::vector<std::filesystem::path> shown = stagetest::framesInOrder(folder);
    ASSERT_EQ(shown.size(), 13u);
    for (int32_t frame = 1; frame <= 13; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        const std::filesystem::path& file = shown[size_t(frame - 1)];
        const std::optional<scene::Picture> written = stagetest::readFramePng(file.string());
        ASSERT_TRUE(written) << file;
        // The program's stage keeps the player's default quality, a factor of 4.
        expectScene(*written, ScriptedScene{runnerXOn(frame), 40}, 4, "scripted-program-frame-" + std::to_string(frame));
    }
    std::filesystem::remove_all(folder);
}

// A tap of a touch file reaches the movie's script through the stage
// view's mouse emulation, the player and its view: the ball hops.
TEST(ScriptedMovieProgramTest, ATapOfATouchFileMakesTheBallHop)
{
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / ("scripted-tap-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string log = (folder / "vyr.log").string();
    const std::string command = std::string(VYR_PROGRAM) + " --headless --frames 24 --touches " + VYR_BALL_TAP +
                                " --png " + folder.string() + " " + VYR_SCRIPTED_MOVIE + " >" + log + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command << "; see " << log;
    const std::vector<std::filesystem::path> shown = stagetest::framesInOrder(folder);
    ASSERT_EQ(shown.size(), 13u);
    const std::optional<scene::Picture> last = stagetest::readFramePng(shown.back().string());
    ASSERT_TRUE(last);
    expectScene(*last, ScriptedScene{runnerXOn(13), 90}, 4, "scripted-tap-frame-13");
    std::filesystem::remove_all(folder);
}

// A jerk of a motion file reaches the accelerometer listener of the movie,
// played from its bundle as the application, through the motion sensors'
// stand-in, the accelerometer's source and the object's delivery timer: the
// ball hops once, not again when the device comes back to rest.
TEST(ScriptedMovieProgramTest, AJerkOfAMotionFileMakesTheBallHopOnce)
{
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / ("scripted-jerk-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string log = (folder / "vyr.log").string();
    const std::string command = std::string(VYR_PROGRAM) + " --headless --verbose --frames 24 --motion " + VYR_BALL_JERK +
                                " --bundle " + VYR_SCRIPTED_BUNDLE + " --png " + folder.string() +
                                " app:/scripted.swf >" + log + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command << "; see " << log;
    std::ifstream in(log);
    std::string line;
    bool reported = false;
    while (std::getline(in, line))
        reported = reported || line == "motion file: 5 samples delivered";
    EXPECT_TRUE(reported) << "see " << log;
    const std::vector<std::filesystem::path> shown = stagetest::framesInOrder(folder);
    ASSERT_EQ(shown.size(), 13u);
    const std::optional<scene::Picture> last = stagetest::readFramePng(shown.back().string());
    ASSERT_TRUE(last);
    expectScene(*last, ScriptedScene{runnerXOn(13), 90}, 4, "scripted-jerk-frame-13");
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace vyr
