/*
 * Checks the shell from two sides: the loop that ticks a player, and the command line that sets
 * the loop up. The loop tests share a fixture with a headless window and a stage view around the
 * player, and look at why a run stopped and how far the player got. The option tests first call
 * parseShellOptions in process, where the error text decides whether the other fields are
 * compared. The later ones start the built program through a shell, send its output to a file in
 * the temporary folder and judge the exit status and the text. Those files carry the process id in
 * their names, so test processes running side by side keep apart.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/view/HeadlessView.h"
#include "platform/ios/ShellLoop.h"
#include "platform/ios/app/CTAppStageView.h"
#include "platform/ios/player/CTPlayerFixture.h"
#include "tests/StreamBytes.h"

namespace vyr {
namespace {

// The player ticked by a stage view's display link.
class ShellLoopTest : public CTPlayerTest {
protected:
    // The base class goes first, since the view is then handed the player that its set-up leaves
    // ready.
    void SetUp() override
    {
        CTPlayerTest::SetUp();
        stageView.emplace(window, 1.0);
        stageView->setPlayer(player);
    }
    // Runs in the reverse order of SetUp: the view holds on to the player's display link, so it
    // goes before the base class takes the player down.
    void TearDown() override
    {
        stageView.reset();
        CTPlayerTest::TearDown();
    }

    // Declared ahead of stageView, which is built on it, so that the window is also destroyed
    // after the view.
    host::HeadlessView window;
    // Optional because the view can be built only once the window and the player are there, and
    // must be gone before the base class's TearDown rather than at the fixture's destruction.
    std::optional<CTAppStageView> stageView;
};

TEST_F(ShellLoopTest, HeadlessLoopRunsTheTicksAskedFor)
{
    player->frameTimer().setMovieFrameInterval(1000.0 / 30);
    player->frameTimer().movieRunning = true;
    player->startMovie();
    ShellOptions options;
    options.headless = true;
    // The loop ticks 60 times a second, so 120 ticks are two seconds of player time. A 30 fps
    // movie advances on every second tick, which gives the 60 advances checked below.
    options.frames = 120;
    ShellLoop shell(*player, loop);
    EXPECT_EQ(shell.run(options), ShellLoop::Stop::Frames);
    EXPECT_EQ(shell.ticks(), 120u);
    EXPECT_EQ(player->frameClock().advanceCount(), 60) << "two seconds of a 30 fps movie";
    // The movie timer was started by this test, so it is stopped here, before the fixture takes
    // the player down.
    player->stopMovieTimer();
}

TEST_F(ShellLoopTest, LoopEndsWithThePlayersQuitOrTheTimeLimit)
{
    player->frameTimer().setMovieFrameInterval(1000.0 / 30);
    player->frameTimer().movieRunning = true;
    player->startMovie();
    ShellOptions options;
    // Neither headless nor a frame count is set, so the time limit is the one thing in the options
    // that can end this run.
    options.seconds = 2;
    ShellLoop shell(*player, loop);
    const int32_t start = player->getTimer();
    EXPECT_EQ(shell.run(options), ShellLoop::Stop::Time);
    // The difference has to be exactly 2000 ms. Time is therefore read from the player's own
    // timer, and a loop that ran one tick too long or too short would show.
    EXPECT_EQ(player->getTimer() - start, 2000);
    // Set between two runs of the same loop. The second run still has its two-second limit, so a
    // result of Quit shows that the abort came before the limit.
    player->setAborting(true);
    EXPECT_EQ(shell.run(options), ShellLoop::Stop::Quit) << "the next tick sends the quit";
    // The two-second run before this one is not included: the count starts again with each run.
    EXPECT_EQ(shell.ticks(), 1u);
    player->stopMovieTimer();
}

TEST_F(ShellLoopTest, TheApplicationsTerminationEndsOneLoop)
{
    ShellOptions options;
    options.seconds = 1;
    ShellLoop shell(*player, loop);
    // Asked for before the loop runs, and through a static call that names no loop, so the request
    // has to be kept until a running loop picks it up.
    ShellLoop::requestTermination();
    EXPECT_EQ(shell.run(options), ShellLoop::Stop::Terminated);
    // The second run uses the same options and gets no new request. If the first run had left the
    // request standing, this one would also end as Terminated instead of reaching its one second.
    EXPECT_EQ(shell.run(options), ShellLoop::Stop::Time) << "the request was taken";
}

// A window closed at the loop's third turn.
class ClosingEvents : public ShellEvents {
public:
    // Stands in for the window system: the first two turns pass quietly and the third asks for the
    // end from inside the pump, while the loop is running.
    void pumpEvents() override
    {
        if (++pumps == 3)
            ShellLoop::requestTermination();
    }
    int32_t pumps = 0;
};

TEST_F(ShellLoopTest, WindowEventsArePumpedEachTurnAndAClosedWindowEndsTheLoop)
{
    player->frameTimer().setMovieFrameInterval(1000.0 / 30);
    player->frameTimer().movieRunning = true;
    player->startMovie();
    ShellOptions options;
    options.headless = true;
    options.frames = 100;
    ShellLoop shell(*player, loop);
    ClosingEvents events;
    // Given to the loop before run, so that the very first turn is already counted.
    shell.setEvents(&events);
    EXPECT_EQ(shell.run(options), ShellLoop::Stop::Terminated);
    // Exactly three pumps means one per turn and no further turn after the request. A fourth would
    // show that the loop noticed the request late.
    EXPECT_EQ(events.pumps, 3);
    EXPECT_LT(shell.ticks(), 100u) << "closed before the frame count";
    player->stopMovieTimer();
}

TEST(ShellOptionsTest, WindowIsShownWhenAskedForOrWithADisplayUnlessHeadless)
{
    // The display field plays the part of the DISPLAY variable, with null for unset. A scale of 0
    // means that none was given.
    struct Case {
        std::vector<const char*> args;
        const char* display;
        bool window;
        double scale;
        const char* error;
    };
    // An empty DISPLAY counts as no display, just like an unset one. --window shows a window even
    // without a display, and --headless hides it even with one. In rows with an error text the
    // window and scale columns are fillers that are not compared.
    const Case cases[] = {
        {{}, ":1", true, 0, ""},
        {{}, nullptr, false, 0, ""},
        {{}, "", false, 0, ""},
        {{"--window"}, nullptr, true, 0, ""},
        {{"--headless", "--frames", "1"}, ":1", false, 0, ""},
        {{"--scale", "3"}, ":1", true, 3, ""},
        {{"--scale", "1.5", "--window"}, nullptr, true, 1.5, ""},
        {{"--scale", "0"}, ":1", false, 0, "--scale needs a number above 0, at most 8"},
        {{"--scale", "9"}, ":1", false, 0, "--scale needs a number above 0, at most 8"},
        {{"--scale", "2x"}, ":1", false, 0, "--scale needs a number above 0, at most 8"},
        {{"--scale"}, ":1", false, 0, "--scale needs a number above 0, at most 8"},
        {{"--window", "--headless", "--frames", "1"}, ":1", false, 0, "--window and --headless exclude each other"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"vyr"};
        // The program's name sits at index 0 as in a real argv, so the row's own arguments start
        // at index 1.
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ShellOptions options = parseShellOptions(static_cast<int>(argv.size()), argv.data());
        const std::string line = (c.args.empty() ? std::string("(none)") : c.args[0]) + " with DISPLAY " +
                                 (c.display ? c.display : "unset");
        EXPECT_EQ(options.error, c.error) << line;
        // After an error the other fields mean nothing to the caller, so they are left unchecked.
        if (!options.error.empty())
            continue;
        // The display is passed in as an argument, so the cases need not change the environment of
        // the test process.
        EXPECT_EQ(showsWindow(options, c.display), c.window) << line;
        EXPECT_EQ(options.scale, c.scale) << line;
    }
}

TEST(ShellOptionsTest, TheScreenIsNamedInPixelsWidthFirst)
{
    const std::string refused = "--screen needs WIDTHxHEIGHT in pixels, each from 1 to 8192";
    // Rows that name no orientation get the default from the member's initializer. 1024x768 is
    // wider than high and so counts as rotated left, while 512x512 is not wider and stays upright.
    // Both ends of the range are covered: 1 and 8192 are taken, 0 and 8193 are refused.
    const struct {
        const char* value;
        int32_t width;
        int32_t height;
        bool taken;
        // A screen wider than high is a device on its side.
        host::StageDevice::Orientation held = host::StageDevice::kDefault;
    } cases[] = {
        {"768x1024", 768, 1024, true}, {"1024x768", 1024, 768, true, host::StageDevice::kRotatedLeft},
        {"1x8192", 1, 8192, true},     {"8192x1", 8192, 1, true, host::StageDevice::kRotatedLeft},
        {"512x512", 512, 512, true},   {"0x768", 0, 0, false},
        {"768x8193", 0, 0, false},     {"768X1024", 0, 0, false},
        {"768x", 0, 0, false},         {"x1024", 0, 0, false},
        {"768x1024x2", 0, 0, false},   {"-768x1024", 0, 0, false},
        {nullptr, 0, 0, false},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"vyr", "--screen"};
        // The null row adds nothing, which leaves --screen as the last argument with no value
        // after it.
        if (c.value)
            argv.push_back(c.value);
        const ShellOptions options = parseShellOptions(static_cast<int>(argv.size()), argv.data());
        const std::string line = c.value ? c.value : "(none)";
        EXPECT_EQ(options.error, c.taken ? "" : refused) << line;
        // A refused size leaves both numbers at 0, even where one half was good: 768x8193 does not
        // keep its 768. The orientation then falls back to the default as well.
        EXPECT_EQ(options.screenWidth, c.width) << line;
        EXPECT_EQ(options.screenHeight, c.height) << line;
        EXPECT_EQ(heldOrientation(options), c.held) << line;
    }
}

TEST(ShellOptionsTest, CommandLineChoosesTheLoopsLimitsAndTheContent)
{
    // The first five fields are spelled out in each row; the rest default to not given. Rows are
    // filled by position, so a row that sets a late field has to pad the ones before it with empty
    // strings. A new field belongs at the end, or the existing rows shift.
    struct Case {
        std::vector<const char*> args;
        bool headless;
        // Here and in seconds, -1 stands for no limit, so a limit of 0 would remain distinct from
        // none.
        int64_t frames;
        int64_t seconds;
        const char* content;
        const char* error;
        const char* bundle = "";
        const char* automationConfig = "";
        const char* touches = "";
        const char* audioWav = "";
        const char* renderMode = "";
        const char* motion = "";
        bool verbose = false;
        const char* pads = "";
        const char* dialogs = "";
    };
    // Rows with an error text are compared by that text alone. The limits depend on each other:
    // --headless needs an end, by frames or by seconds, and --frames is refused without
    // --headless. In the last row the bytes C0 A9 are an overlong form, which UTF-8 forbids, while
    // C3 A9 before it is a proper two-byte character.
    const Case cases[] = {
        {{}, false, -1, -1, "", ""},
        {{"--bundle", "/apps/Game.app", "main.swf"}, false, -1, -1, "main.swf", "", "/apps/Game.app"},
        {{"--bundle"}, false, -1, -1, "", "--bundle needs a folder"},
        // Without a movie the run tells, after the bundle's descriptor.
        {{"--bundle", "/apps/Game.app"}, false, -1, -1, "", "", "/apps/Game.app"},
        {{"--bundle", ""}, false, -1, -1, "", "--bundle needs a folder"},
        {{"--automation-config", "run.json", "a.swf"}, false, -1, -1, "a.swf", "", "", "run.json"},
        {{"--automation-config"}, false, -1, -1, "", "--automation-config needs a file"},
        {{"--automation-config", ""}, false, -1, -1, "", "--automation-config needs a file"},
        {{"--touches", "taps.touches", "a.swf"}, false, -1, -1, "a.swf", "", "", "", "taps.touches"},
        {{"--touches"}, false, -1, -1, "", "--touches needs a file"},
        {{"--motion", "jerk.motion", "a.swf"}, false, -1, -1, "a.swf", "", "", "", "", "", "", "jerk.motion"},
        {{"--motion", ""}, false, -1, -1, "", "--motion needs a file"},
        {{"--pads", "press.pads", "a.swf"}, false, -1, -1, "a.swf", "", "", "", "", "", "", "", false, "press.pads"},
        {{"--pads"}, false, -1, -1, "", "--pads needs a file"},
        {{"--dialogs", "user.dialogs", "a.swf"}, false, -1, -1, "a.swf", "", "", "", "", "", "", "", false, "",
         "user.dialogs"},
        {{"--dialogs"}, false, -1, -1, "", "--dialogs needs a file"},
        {{"--audio-wav", "out.wav", "a.swf"}, false, -1, -1, "a.swf", "", "", "", "", "out.wav"},
        {{"--audio-wav", ""}, false, -1, -1, "", "--audio-wav needs a file"},
        {{"--render-mode", "gpu", "a.swf"}, false, -1, -1, "a.swf", "", "", "", "", "", "gpu"},
        {{"--render-mode", "direct"}, false, -1, -1, "", "", "", "", "", "", "direct"},
        {{"--render-mode", "cpu"}, false, -1, -1, "", "", "", "", "", "", "cpu"},
        {{"--render-mode", "auto"}, false, -1, -1, "", "--render-mode needs gpu, direct or cpu"},
        {{"--render-mode"}, false, -1, -1, "", "--render-mode needs gpu, direct or cpu"},
        {{"--headless", "--frames", "600"}, true, 600, -1, "", ""},
        {{"--verbose", "a.swf"}, false, -1, -1, "a.swf", "", "", "", "", "", "", "", true},
        {{"--seconds", "5", "game/main.swf"}, false, -1, 5, "game/main.swf", ""},
        {{"--headless", "--seconds", "3"}, true, -1, 3, "", ""},
        {{"--headless"}, true, -1, -1, "", "--headless needs --frames or --seconds"},
        {{"--frames", "10"}, false, 10, -1, "", "--frames runs only --headless"},
        {{"--headless", "--frames", "-1"}, true, -1, -1, "", "--frames needs a whole number"},
        {{"--headless", "--frames"}, true, -1, -1, "", "--frames needs a whole number"},
        {{"--seconds", "2x"}, false, -1, -1, "", "--seconds needs a whole number"},
        {{"--fast"}, false, -1, -1, "", "unknown option --fast"},
        {{"a.swf", "b.swf"}, false, -1, -1, "a.swf", "more than one content path"},
        {{"caf\xc3\xa9.swf"}, false, -1, -1, "caf\xc3\xa9.swf", ""},
        {{"caf\xc0\xa9.swf"}, false, -1, -1, "", "the content path is not UTF-8"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"vyr"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ShellOptions options = parseShellOptions(static_cast<int>(argv.size()), argv.data());
        const std::string line = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(options.error, c.error) << line;
        // A failed parse may stop halfway, as with two content paths, so the remaining fields are
        // compared only for rows without an error.
        if (!options.error.empty())
            continue;
        EXPECT_EQ(options.headless, c.headless) << line;
        EXPECT_EQ(options.frames, c.frames) << line;
        EXPECT_EQ(options.seconds, c.seconds) << line;
        EXPECT_EQ(options.contentPath, c.content) << line;
        EXPECT_EQ(options.bundleFolder, c.bundle) << line;
        EXPECT_EQ(options.automationConfigFile, c.automationConfig) << line;
        EXPECT_EQ(options.touchesFile, c.touches) << line;
        EXPECT_EQ(options.audioWavFile, c.audioWav) << line;
        EXPECT_EQ(options.renderMode, c.renderMode) << line;
        EXPECT_EQ(options.motionFile, c.motion) << line;
        EXPECT_EQ(options.verbose, c.verbose) << line;
        EXPECT_EQ(options.padsFile, c.pads) << line;
        EXPECT_EQ(options.dialogsFile, c.dialogs) << line;
    }
    // With no path given the URL falls back to main.swf; a given path is put behind app:/ with its
    // folders kept.
    EXPECT_EQ(contentUrl(ShellOptions{}), u"app:/main.swf");
    ShellOptions given;
    given.contentPath = "game/main.swf";
    EXPECT_EQ(contentUrl(given), u"app:/game/main.swf");
    given.contentPath = "caf\xc3\xa9.swf";
    // The path is decoded from UTF-8 to UTF-16 on the way: the two bytes C3 A9 become the single
    // unit 00E9, not two characters.
    EXPECT_EQ(contentUrl(given), u"app:/caf\u00e9.swf");
}

TEST(ShellOptionsTest, ANamedFileThatCannotBeUsedStopsTheProgram)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string pid = std::to_string(getpid());
    // This path is never created; the process id in it makes it unlikely that something else has
    // that name.
    const std::string missing = (folder / ("no-bundle-" + pid)).string();
    const std::string latin1 = (folder / ("automation-latin1-" + pid)).string();
    // The temporary stream closes at the end of the statement, so the byte is on disk before the
    // program starts. E9 opens a three-byte sequence in UTF-8 and nothing follows it, so the text
    // cannot be decoded.
    std::ofstream(latin1) << "caf\xe9";
    const std::string aFolder = folder.string();
    // The event, motion and dialog files are parsed line by line, so there the bad byte is told as
    // a line that does not fit. The automation configuration is refused as a whole for its
    // encoding. A folder and a device are refused for not being regular files; reading /dev/zero
    // would otherwise never reach an end.
    const struct {
        std::string args;
        std::string firstLine;
    } cases[] = {
        {"--bundle " + missing + " a.swf", "vyr: the bundle " + missing + " is not a folder"},
        {"--automation-config " + missing, "vyr: the automation configuration " + missing + " cannot be read"},
        {"--automation-config " + latin1, "vyr: the automation configuration " + latin1 + " is not UTF-8"},
        {"--touches " + missing, "vyr: " + missing + ": cannot be read"},
        {"--touches " + latin1, "vyr: " + latin1 + ": line 1: not an event: caf\xe9"},
        {"--motion " + missing, "vyr: " + missing + ": cannot be read"},
        {"--motion " + latin1, "vyr: " + latin1 + ": line 1: not a sample: caf\xe9"},
        {"--touches " + aFolder, "vyr: " + aFolder + ": not a regular file"},
        {"--motion /dev/zero", "vyr: /dev/zero: not a regular file"},
        {"--dialogs " + missing, "vyr: " + missing + ": cannot be read"},
        {"--dialogs " + latin1, "vyr: " + latin1 + ": line 1: not an answer: caf\xe9"},
    };
    // The suffix makes this a different file from the missing one, which has to stay absent while
    // the log is written.
    const std::string log = missing + ".log";
    for (const auto& c : cases) {
        // Both output streams go to the log, so the message is found whichever one it is written
        // to. The limit of one frame lets a run that wrongly accepts its file end by itself
        // instead of hanging the test.
        const std::string command = std::string(VYR_PROGRAM) + " " + c.args + " --headless --frames 1 >" + log + " 2>&1";
        const int status = std::system(command.c_str());
        // The exit status can be read only from a process that exited, so this has to hold before
        // WEXITSTATUS is used.
        ASSERT_TRUE(WIFEXITED(status)) << command;
        // A file named on the command line that cannot be used gives 2, apart from the 1 given
        // when the movie or the descriptor fails.
        EXPECT_EQ(WEXITSTATUS(status), 2) << command;
        std::ifstream in(log);
        std::string firstLine;
        // Only the first line is compared, so the program may print more after it.
        std::getline(in, firstLine);
        EXPECT_EQ(firstLine, c.firstLine);
    }
    std::filesystem::remove(log);
    std::filesystem::remove(latin1);
}

// A movie cut short, or a bundle whose descriptor is there but cannot be
// read, ends a headless run with a failure that says what failed; without
// a descriptor the command line's movie plays, and without a movie named a
// missing or broken descriptor ends the run all the same.
TEST(ShellOptionsTest, AMovieOrDescriptorThatCannotBeUsedEndsTheRunWithAFailure)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("unplayable-" + std::to_string(getpid()));
    // One call makes the whole chain of folders. The empty bundle beside it gets no META-INF, so
    // its descriptor is missing rather than broken.
    std::filesystem::create_directories(folder / "broken" / "META-INF" / "VYR");
    std::filesystem::create_directories(folder / "empty");
    // The id element is still open when application closes, which no XML parser may accept as
    // well-formed.
    std::ofstream(folder / "broken" / "META-INF" / "VYR" / "application.xml") << "<application><id>x</application>";
    std::ifstream in(VYR_DEMO_MOVIE, std::ios::binary);
    const std::string movie(std::istreambuf_iterator<char>(in), {});
    // Makes sure that both cuts are real: with more than 200 bytes, half the movie is at least 100
    // bytes, and the early cut of 64 is shorter still.
    ASSERT_GT(movie.size(), 200u);
    const std::string cut = (folder / "cut.swf").string();
    std::ofstream(cut, std::ios::binary) << movie.substr(0, movie.size() / 2);
    const std::string cutEarly = (folder / "cut-early.swf").string();
    std::ofstream(cutEarly, std::ios::binary) << movie.substr(0, 64);
    const std::string log = (folder / "run.log").string();
    // The told text is looked for anywhere in the output, so a row can stop before a part that
    // varies. The half movie's length depends on the demo movie and is left out, while the early
    // cut always holds 64 bytes. The one row that succeeds passes --verbose, since the line about
    // frames shown is not printed without it.
    const struct {
        std::string args;
        int status;
        std::string told;
    } cases[] = {
        {cut, 1, "Error #2036: Load Never Completed. URL: file://" + cut + " (the movie holds "},
        {cutEarly, 1, "Error #2036: Load Never Completed. URL: file://" + cutEarly + " (the movie holds 64 of the "},
        {"--bundle " + (folder / "broken").string() + " " + VYR_SCRIPTED_MOVIE, 1,
         "The application cannot start: its descriptor " + (folder / "broken").string()
             + "/META-INF/VYR/application.xml is not well-formed XML"},
        {"--verbose --bundle " + (folder / "empty").string() + " " + VYR_SCRIPTED_MOVIE, 0, "movie frames shown: "},
        // Without a movie named, what the descriptor lacks is told all the same.
        {"--bundle " + (folder / "broken").string(), 1,
         "The application cannot start: its descriptor " + (folder / "broken").string()
             + "/META-INF/VYR/application.xml is not well-formed XML"},
        {"--bundle " + (folder / "empty").string(), 1,
         "The application cannot start: its descriptor " + (folder / "empty").string()
             + "/META-INF/VYR/application.xml cannot be read"},
        {"", 1, "The application cannot start: its descriptor "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string command = std::string(VYR_PROGRAM) + " --headless --frames 2 " + c.args + " >" + log + " 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        // The log is read after each run and overwritten by the next, so a message from an earlier
        // case cannot satisfy a later one.
        std::ifstream output(log);
        const std::string text(std::istreambuf_iterator<char>(output), {});
        EXPECT_NE(text.find(c.told), std::string::npos) << text;
    }
    std::filesystem::remove_all(folder);
}

// The run tells what it did only when asked: the self-tests and the run's
// figures print with --verbose, and without it none of them does.
TEST(ShellOptionsTest, ATouchFileReachesTheStageOfAHeadlessRunOnItsClock)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string log = (folder / ("touches-" + std::to_string(getpid()) + ".log")).string();
    // Both runs write to the same log, and the redirection empties it first, so the quiet run is
    // not judged by lines of the verbose one.
    for (const bool verbose : {true, false}) {
        SCOPED_TRACE(verbose ? "--verbose" : "quiet");
        // Thirty ticks are half a second: every event of the file is due.
        const std::string command = std::string(VYR_PROGRAM) + " --headless" + (verbose ? " --verbose" : "") +
                                    " --frames 30 --touches " + VYR_TOUCH_FILE + " " + VYR_SCRIPTED_MOVIE + " >" + log +
                                    " 2>&1";
        // A failure leaves the test here, before the log is removed, so the file named in the
        // message can still be opened.
        ASSERT_EQ(std::system(command.c_str()), 0) << command << "; see " << log;
        std::ifstream in(log);
        std::string line;
        std::vector<std::string> lines;
        while (std::getline(in, line))
            lines.push_back(line);
        // A search from the end limited to position 0 finds the text only at the start of a line;
        // the same words further along do not count.
        const auto printed = [&](const std::string& start) {
            return std::any_of(lines.begin(), lines.end(),
                               [&](const std::string& each) { return each.rfind(start, 0) == 0; });
        };
        // Compared with verbose rather than with true, so the check works both ways: the line has
        // to be there in the first run and absent in the second.
        EXPECT_EQ(printed("touch file: 20 events delivered"), verbose) << "see " << log;
        for (const char* start : {"fibonacci(30) = 832040", "after allocating 100000 cells", "runtime up:",
                                  "main loop ended by the frame count", "runtime torn down at exit"})
            EXPECT_EQ(printed(start), verbose) << start << ", see " << log;
    }
    std::filesystem::remove(log);
}

// A headless run in software loads what the movie uses: no codec library
// (the kits open theirs when they first decode) and no GL driver (the
// frames reach the window without GL), as the dynamic loader reports the
// files it opens.
TEST(ShellOptionsTest, AHeadlessSoftwareRunLoadsNeitherTheCodecsNorTheGlDriver)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string log = (folder / ("loaded-" + std::to_string(getpid()) + ".log")).string();
    // The variables are set for the program alone, not for the shell that starts it. The loader
    // adds a dot and the process id to the output name, so the report is not found under the exact
    // name given.
    const std::string command = "LD_DEBUG=files LD_DEBUG_OUTPUT=" + log + " " + std::string(VYR_PROGRAM) +
                                " --headless --frames 4 " + VYR_SCRIPTED_MOVIE + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::string loaded;
    // Gathers each report whose name begins with the log's, since the process id at its end is not
    // known here, and removes it once it is read.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("loaded-" + std::to_string(getpid()) + ".log", 0) != 0)
            continue;
        std::ifstream in(entry.path());
        loaded += vyr::test::streamBytes<std::string>(in);
        std::filesystem::remove(entry.path());
    }
    // Without this, an empty report would pass the checks below, as none of the libraries could be
    // found in it.
    ASSERT_NE(loaded.find("file=libc.so"), std::string::npos) << "the loader's report was read";
    for (const char* library :
         {"libavcodec", "libavutil", "libswresample", "libavformat", "libswscale", "libEGL_mesa", "libLLVM", "libgallium"})
        EXPECT_EQ(loaded.find(std::string("file=") + library), std::string::npos) << library;
}

} // namespace
} // namespace vyr
