// The buttons demo (tools/swf/demo/buttons.swfd: a button of the timeline
// at each end of a row, two SimpleButtons its document class adds between
// them) played by the main program, headless, with the touches file beside
// this test: the first SimpleButton shows its down state while pressed, its
// over state once the touch is dragged out and its up state after the
// release outside; then the timeline's first button is tapped, down while
// held and over after. Every frame is judged by cairo's drawing of the four
// buttons in the states the touches give them, and the WAV the program
// writes holds the press sound of the tap, a tenth of a second of 880 Hz,
// where the tap came, and nothing else. On a stage of the test the focus
// keys reach the player as a keyboard sends them: Tab moves the highlight
// along the row (buttons-focus.swfd, four of the timeline's buttons), Shift-Tab
// back, the arrows sideways, and each frame shows the highlighted button in
// its over state inside the yellow rectangle three pixels wide, as cairo
// draws them.

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ios/ButtonsDemo.h"
#include "platform/ios/MovieStage.h"
#include "platform/ios/ShellStageInput.h"
#include "player/display/DisplayList.h"
#include "platform/ios/stage/TouchScript.h"
#include "player/core/player/ZephylKey.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/swf/ScriptCoreTagHost.h"
#include "tests/vm/core/StringConsole.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/core/TryFrame.h"
#include "tests/platform/ios/ProgramFrames.h"
#include "tests/platform/ios/SceneJudgement.h"
#include "tests/platform/ios/StageTestSupport.h"
#include "tests/platform/ios/WrittenFrame.h"
#include "tools/scene/Scene.h"

namespace vyr {
namespace {

// Levels by which a pixel may leave its judge's neighbourhood range.
constexpr int32_t kRoundingLevels = 2;
// The program's stage keeps the player's default quality, a factor of 4.
constexpr int32_t kFactor = 4;
// The main loop's ticks, 60 a second; the movie's 12 frames a second show
// on every fifth.
constexpr double kTickMs = 1000.0 / 60;
constexpr int32_t kTicks = 180;
// A frame this soon after a touch may still show what came before.
constexpr double kSettleMs = 100;

constexpr int32_t kOutputRate = 44100;
constexpr int32_t kToneHz = 880;
constexpr int32_t kToneSamples = 4410;
constexpr int32_t kToneAmplitude = 20000;

// The touches file's times.
constexpr double kPressMs = 500;
constexpr double kDragOutMs = 1000;
constexpr double kReleaseMs = 1500;

// The touches file's times: the SimpleButton, then the timeline's button.
constexpr double kTapMs = 2000;
constexpr double kTapEndMs = 2500;

enum class Shown { kUp, kOver, kDown };

// The timeline's buttons' colours, and the SimpleButtons' the demo gives.
std::string colourOf(Shown state, bool simpleButton = false)
{
    char text[9];
    const int32_t rgb = simpleButton ? (state == Shown::kUp ? kButtonsDemoUp : state == Shown::kOver ? kButtonsDemoOver
                                                                                                     : kButtonsDemoDown)
                                     : (state == Shown::kUp ? 0xd02020 : state == Shown::kOver ? 0x20a040 : 0x2040c0);
    std::snprintf(text, sizeof text, "ff%06x", unsigned(rgb));
    return text;
}

// The scene tool's words for a rectangle filled with the colour.
void rectangle(std::ostringstream& text, const std::string& colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    text << "fill " << colour << "\nmove " << x0 << " " << y0 << "\nline " << x1 << " " << y0 << "\nline " << x1 << " "
         << y1 << "\nline " << x0 << " " << y1 << "\nclose\n";
}

// The four buttons' states: 60 by 40 squares from x 20, 100, 180 and 260
// at y 40, the middle two SimpleButtons in the demo; the highlighted one
// (-1: none) inside four yellow bars three pixels wide.
scene::Picture judgeOf(const std::array<Shown, 4>& states, int32_t highlighted = -1, bool demo = false)
{
    std::ostringstream text;
    text << "size 340 120\nfactor " << kFactor << "\nformat opaque\nbackground ffffff\n";
    for (size_t i = 0; i < states.size(); ++i) {
        const int32_t x0 = 20 + int32_t(i) * 80;
        rectangle(text, colourOf(states[i], demo && (i == 1 || i == 2)), x0, 40, x0 + 60, 80);
    }
    if (highlighted >= 0) {
        constexpr int32_t kBar = 3;
        constexpr const char* kYellow = "ffffff00";
        const int32_t x0 = 20 + highlighted * 80, x1 = x0 + 60;
        rectangle(text, kYellow, x0, 40, x0 + kBar, 80);
        rectangle(text, kYellow, x1 - kBar, 40, x1, 80);
        rectangle(text, kYellow, x0, 40, x1, 40 + kBar);
        rectangle(text, kYellow, x0, 80 - kBar, x1, 80);
    }
    scene::Scene described;
    std::string error;
    EXPECT_TRUE(scene::parseScene(text.str(), described, error)) << error;
    return scene::paintCairo(described);
}

struct Step {
    double from;
    Shown shown;
};

// What a button shows at a time of the run, its steps latest first;
// nullopt while a frame may still show the state before.
template <size_t N>
std::optional<Shown> shownAt(const Step (&steps)[N], double ms)
{
    for (const Step& step : steps) {
        if (ms < step.from)
            continue;
        if (step.from > 0 && ms < step.from + kSettleMs)
            return std::nullopt;
        return step.shown;
    }
    return std::nullopt;
}

// The left channel of a 16-bit stereo WAV file's data chunk.
std::vector<int16_t> leftChannel(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = 0;
        std::memcpy(&size, &bytes[at + 4], 4);
        if (std::memcmp(&bytes[at], "data", 4) == 0) {
            std::vector<int16_t> left;
            for (size_t i = at + 8; i + 4 <= at + 8 + size && i + 4 <= bytes.size(); i += 4) {
                int16_t sample = 0;
                std::memcpy(&sample, &bytes[i], 2);
                left.push_back(sample);
            }
            return left;
        }
        at += 8 + size;
    }
    ADD_FAILURE() << path << " holds no data chunk";
    return {};
}

class ButtonsFocusProgramTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::path(testing::TempDir()) / ("buttons-focus-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::string log = (folder / "vyr.log").string();
        const std::string command = std::string(VYR_PROGRAM) + " --headless --frames " + std::to_string(kTicks)
                                    + " --touches " + VYR_BUTTONS_TOUCHES + " --png " + folder.string()
                                    + " --audio-wav " + (folder / "sound.wav").string() + " " + VYR_BUTTONS_DEMO
                                    + " >" + log + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command << "; see " << log;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

TEST_F(ButtonsFocusProgramTest, ThePressedButtonsShowTheirStatesWhereCairoDrawsThem)
{
    const std::vector<std::filesystem::path> shown = stagetest::framesInOrder(folder);
    ASSERT_GE(shown.size(), size_t(kTicks / 5));
    int32_t judged = 0;
    for (const std::filesystem::path& file : shown) {
        const long tick = std::stol(file.stem().string().substr(6));
        const double ms = double(tick - 1) * kTickMs;
        constexpr Step kTimelineButton[] = {{kTapEndMs, Shown::kOver}, {kTapMs, Shown::kDown}, {0, Shown::kUp}};
        constexpr Step kSimpleButton[] = {
            {kReleaseMs, Shown::kUp}, {kDragOutMs, Shown::kOver}, {kPressMs, Shown::kDown}, {0, Shown::kUp}};
        const std::optional<Shown> first = shownAt(kTimelineButton, ms);
        const std::optional<Shown> second = shownAt(kSimpleButton, ms);
        if (!first || !second)
            continue;
        SCOPED_TRACE(testing::Message() << file.filename().string() << " at " << ms << " ms");
        const std::optional<scene::Picture> ours = stagetest::readFramePng(file.string());
        ASSERT_TRUE(ours);
        const scene::Picture judge = judgeOf({*first, *second, Shown::kUp, Shown::kUp}, -1, true);
        ASSERT_EQ(ours->width, judge.width);
        ASSERT_EQ(ours->height, judge.height);
        const std::vector<int32_t> allowance(size_t(judge.width) * size_t(judge.height), kRoundingLevels);
        const stagetest::Judgement result = stagetest::judgeRows(*ours, judge, allowance, 0, judge.height);
        EXPECT_EQ(result.wrong, 0) << "first at " << result.firstX << "," << result.firstY << ": ours " << std::hex
                                   << result.ours << ", cairo's " << result.judged;
        if (result.wrong > 0)
            scene::writeFailureComparison(testing::TempDir(), "buttons-focus-" + file.stem().string(), *ours, judge);
        ++judged;
    }
    // All but the frames of the five settling spans.
    EXPECT_GE(judged, kTicks / 5 - 10) << "frames judged";
}

// The WAV starts at the first tick: the tone's first sample lies at the
// tap, its crossings of zero give 880 Hz, and before and after it the run
// is silent: the SimpleButtons have no sounds.
TEST_F(ButtonsFocusProgramTest, TheTapSoundsWhereTheTapCame)
{
    const std::vector<int16_t> left = leftChannel((folder / "sound.wav").string());
    ASSERT_GT(left.size(), size_t(kTapEndMs / 1000 * kOutputRate));
    const auto loud = [](int16_t v) { return v > kToneAmplitude / 20 || v < -kToneAmplitude / 20; };
    size_t first = 0;
    while (first < left.size() && !loud(left[first]))
        ++first;
    ASSERT_LT(first, left.size()) << "no sound at all";
    const double startMs = double(first) * 1000 / kOutputRate;
    EXPECT_GE(startMs, kTapMs - kTickMs);
    EXPECT_LE(startMs, kTapMs + 4 * kTickMs) << "the mixer's buffering";
    ASSERT_LE(first + kToneSamples, left.size());
    int32_t crossings = 0;
    int16_t peak = 0;
    for (size_t i = first; i + 1 < first + kToneSamples; ++i) {
        crossings += (left[i] < 0) != (left[i + 1] < 0);
        peak = std::max<int16_t>(peak, int16_t(std::abs(left[i])));
    }
    EXPECT_NEAR(crossings, 2 * kToneHz * kToneSamples / kOutputRate, 3);
    EXPECT_GT(peak, kToneAmplitude * 9 / 10);
    for (size_t i = first + kToneSamples + kOutputRate / 100; i < left.size(); ++i) {
        ASSERT_FALSE(loud(left[i])) << "a second sound at " << double(i) * 1000 / kOutputRate << " ms";
    }
}

// The window shows the highlighted button over, inside the yellow
// rectangle, the others up.
void expectHighlighted(const host::HeadlessView& window, int32_t highlighted, bool demo, const char* key)
{
    std::array<Shown, 4> states{Shown::kUp, Shown::kUp, Shown::kUp, Shown::kUp};
    states[size_t(highlighted)] = Shown::kOver;
    const scene::Picture judge = judgeOf(states, highlighted, demo);
    const scene::Picture ours = stagetest::windowPicture(window);
    ASSERT_EQ(ours.width, judge.width);
    ASSERT_EQ(ours.height, judge.height);
    const std::vector<int32_t> allowance(size_t(judge.width) * size_t(judge.height), kRoundingLevels);
    const stagetest::Judgement result = stagetest::judgeRows(ours, judge, allowance, 0, judge.height);
    EXPECT_EQ(result.wrong, 0) << "first at " << result.firstX << "," << result.firstY << ": ours " << std::hex
                               << result.ours << ", cairo's " << result.judged;
    if (result.wrong > 0)
        scene::writeFailureComparison(testing::TempDir(), std::string("buttons-focus-") + key, ours, judge);
}

// The key's down, its press and its up, as the keyboard sends them.
void typeKey(CTPlayer& player, const char* name, bool shift)
{
    uint32_t code = 0;
    bool special = false;
    ASSERT_TRUE(TouchScript::keyForName(name, code, special)) << name;
    ZephylKey down(code, special, shift, false, false, false, false, false, true, 0);
    ZephylKey press(code, special, shift, false, false, false, false, false, true, 0);
    ZephylKey up(code, special, shift, false, false, false, false, false, false, 0);
    player.postKeyDown(down);
    player.postKeyPress(press);
    player.postKeyUp(up);
}

// Tab along the row, Shift-Tab back, Right and Left, and Down where nothing
// lies below: after each key a frame shows the highlighted button over,
// inside the yellow rectangle, the others up.
template <typename RunTicks>
void expectTheHighlightFollowsTheKeys(CTPlayer& player, const host::HeadlessView& window, RunTicks runTicks, bool demo)
{
    const struct {
        const char* key;
        bool shift;
        int32_t highlighted;
    } steps[] = {
        {"Tab", false, 0}, {"Tab", false, 1},   {"Tab", false, 2},  {"Tab", true, 1},
        {"Right", false, 2}, {"Left", false, 1}, {"Down", false, 1},
    };
    ASSERT_TRUE(runTicks());
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << (step.shift ? "Shift-" : "") << step.key);
        typeKey(player, step.key, step.shift);
        ASSERT_TRUE(runTicks());
        expectHighlighted(window, step.highlighted, demo, step.key);
    }
}

// The rectangle shows unless content turns it off, as the older engine's
// _focusrect or the stage's stageFocusRect may: the tests keep it on.
void showFocusRectangles(MovieStage& stage) { stage.displayList()->setShowsFocusRect(true); }

class ButtonsFocusStageTest : public stagetest::StageFixture {
protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        // The keys reach the player's view of the stage.
        player->attachStageView(&*stageView);
        stage.emplace(*player, window, *tagHost);
        std::string error;
        ASSERT_TRUE(stage->load(VYR_BUTTONS_MOVIE, error)) << error;
        showFocusRectangles(*stage);
    }
    void TearDown() override
    {
        stage.reset();
        player->detachStageView();
        StageFixture::TearDown();
    }

    std::optional<MovieStage> stage;
};

TEST_F(ButtonsFocusStageTest, TheFocusKeysMoveTheHighlightAsCairoDrawsIt)
{
    stagetest::StageFramesObserver frames(*stage);
    expectTheHighlightFollowsTheKeys(
        *player, window, [&] { return runTicks(frames, 2) == ShellLoop::Stop::Frames; }, false);
    EXPECT_EQ(frames.error, "");
}

// The window's keys through the program's stage input, which sends only
// their downs and ups: Tab and the arrows still reach the focus keys.
TEST_F(ButtonsFocusStageTest, TheWindowsFocusKeysMoveTheHighlight)
{
    stagetest::StageFramesObserver frames(*stage);
    ShellStageInput input(*player, window, loop, nullptr);
    const auto run = [&] { return runTicks(frames, 2) == ShellLoop::Stop::Frames; };
    const struct {
        const char* key;
        int32_t highlighted;
    } steps[] = {{"Tab", 0}, {"Tab", 1}, {"Right", 2}, {"Left", 1}};
    ASSERT_TRUE(run());
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        uint32_t code = 0;
        bool special = false;
        ASSERT_TRUE(TouchScript::keyForName(step.key, code, special));
        input.windowInput().keyDown(code, special);
        input.windowInput().keyUp(code, special);
        ASSERT_TRUE(run());
        expectHighlighted(window, step.highlighted, false, step.key);
    }
    EXPECT_EQ(frames.error, "");
}

// The buttons demo (tools/swf/demo/buttons.swfd) on a stage of the test,
// its document class's compiled code bound as the main program binds it.
class ButtonsDemoStageTest : public stagetest::StageFixture {
protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        player->attachStageView(&*stageView);
        records[0] = bindButtonsDemo();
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
        std::string error;
        ASSERT_TRUE(stage->load(VYR_BUTTONS_DEMO, error)) << error;
    }

    void TearDown() override
    {
        stage.reset();
        scriptHost.reset();
        core->setConsoleStream(nullptr);
        player->setVmCore(nullptr);
        delete core;
        razuvez::kCompiledAbcRecords = {};
        player->detachStageView();
        StageFixture::TearDown();
    }

    const razuvez::CompiledAbcRecord* records[1] = {};
    coreplayer::PlayerVmCore* core = nullptr;
    std::string console;
    std::optional<coreplayer::ScriptCoreTagHost> scriptHost;
    std::optional<MovieStage> stage;
};

// The SimpleButtons take the highlight between the timeline's buttons and
// show their over state objects inside the rectangle; no script refuses a
// move.
TEST_F(ButtonsDemoStageTest, TheFocusKeysMoveTheHighlightThroughTheSimpleButtons)
{
    showFocusRectangles(*stage);
    stagetest::StageFramesObserver frames(*stage);
    expectTheHighlightFollowsTheKeys(
        *player, window, [&] { return runTicks(frames, 2) == ShellLoop::Stop::Frames; }, true);
    EXPECT_EQ(frames.error, "");
    EXPECT_EQ(console, "") << "no script error was reported";
}

} // namespace
} // namespace vyr
