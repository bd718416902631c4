// The main program plays the web view demo movie as application content
// of a bundle in debug mode, against an HTTP server of the test's on
// 127.0.0.1, its page made of coloured blocks. Headless, the movie's trace
// holds what script heard in order: the script's own load raises no
// "locationChanging", its end comes with the page's title and location,
// the view's snapshot shows the blocks' colours, and the page's link,
// followed by the page's own script, raises "locationChanging" first; a
// tap on the view gives its "focusIn", one beside it its "focusOut". In
// a window, the page shows over the stage's window at the view's place,
// and the snapshot on the stage below it, as the display server shows
// them.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackHttpServer.h"
#include "platform/ios/WebViewDemo.h"
#include "tests/host/OwnDisplay.h"
#include "tests/host/ProcessExit.h"
#include "tests/host/ScopedEnvironment.h"
#include "tests/host/XWindowPixels.h"
#include "tests/platform/ios/BoundedProgramRun.h"
#include "tests/platform/ios/DebugBundle.h"

extern char** environ;

namespace vyr {
namespace {

// Blocks of 40 by 40 CSS pixels: red, green to its right, blue below it,
// white elsewhere; the link when the page is to be left.
std::string blocksPage(bool withLink)
{
    return std::string("<html><head><title>blocks</title><style>body{margin:0}"
                       "div{position:absolute;width:40px;height:40px}</style></head><body>"
                       "<div style='left:0;top:0;background:#ff0000'></div>"
                       "<div style='left:40px;top:0;background:#00ff00'></div>"
                       "<div style='left:0;top:40px;background:#0000ff'></div>") +
           (withLink ? "<a id='next' href='/next.html' style='position:absolute;left:0;top:90px'>next</a>" : "") +
           "</body></html>";
}

// The debug shell's trace file takes the program's errors too: the leak
// checker's list of the toolkit's suppressed process-lifetime allocations
// stays out of it.
std::string quietLeakChecker()
{
    const char* options = std::getenv("LSAN_OPTIONS");
    return std::string(options ? options : "") + ":print_suppressions=0";
}

// The stage as the device's screen, one pixel a point, so that the view's
// frame is the viewport's pixels.
constexpr const char* kScreen = "--screen 100x200 --scale 1";

class WebViewProgramTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!windowtest::haveDisplay())
            GTEST_SKIP() << "no display server for the web engine";
        folder = std::filesystem::path(testing::TempDir()) /
                 ("web-view-program-" + std::to_string(getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        stagetest::layOutDebugBundle(folder / "bundle", "web-view.swf");
        std::ofstream(folder / "port.txt") << server.port();
        log = (folder / "vyr.log").string();
    }
    void TearDown() override
    {
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }

    std::string arguments() const
    {
        return std::string(kScreen) + " --automation-config " + (folder / "port.txt").string() + " --bundle " +
               (folder / "bundle").string() + " app:/web-view.swf";
    }
    std::string logText() const
    {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    LoopbackHttpServer server;
    std::filesystem::path folder;
    std::string log;
};

TEST_F(WebViewProgramTest, TheMovieLoadsAPageSeesItsEventsAndDrawsItsBlocks)
{
    server.respondAt("/blocks.html", LoopbackHttpServer::response(200, blocksPage(true), "Content-Type: text/html\r\n"));
    server.respondAt("/next.html", LoopbackHttpServer::response(
                                       200, "<html><head><title>next</title></head><body>next</body></html>",
                                       "Content-Type: text/html\r\n"));
    // A tap on the view, then one on the stage below it, while the page
    // loads (the view stands from the first frame on).
    std::ofstream(folder / "taps.touches") << "300 began 1 50 50\n350 ended 1 50 50\n"
                                              "400 began 1 50 150\n450 ended 1 50 150\n";
    // The movie ends the application itself after the second page.
    const std::string command =
        stagetest::boundedProgramRun("SDL_VIDEODRIVER=dummy LSAN_OPTIONS='" + quietLeakChecker() + "' XDG_DATA_HOME=" +
                                         (folder / "data").string(),
                                     VYR_PROGRAM,
                                     "--touches " + (folder / "taps.touches").string() + " " + arguments() + " >" +
                                         log + " 2>&1");
    ASSERT_EQ(std::system(command.c_str()), 0) << command << "\n" << logText();
    const std::string blocks = server.url("/blocks.html"), next = server.url("/next.html");
    // The taps' focus events come whenever the page's events do.
    std::istringstream traced(stagetest::tracedLines(folder / "data"));
    std::string focus, page;
    for (std::string line; std::getline(traced, line);)
        (line.rfind("focus", 0) == 0 ? focus : page) += line + "\n";
    EXPECT_EQ(focus, "focusIn none\nfocusOut none\n") << "the stage view's hit test told the view of the taps";
    EXPECT_EQ(page, "locationChange " + blocks + "\n" +
                                                            "complete blocks " + blocks + "\n" +
                                                            "snapshot ff0000 00ff00 0000ff ffffff\n" +
                                                            "locationChanging " + next + "\n" +
                                                            "locationChange " + next + "\n" +
                                                            "complete next " + next + "\n")
        << logText();
}

TEST_F(WebViewProgramTest, InAWindowThePageShowsOverTheStageAtItsViewport)
{
    // The screen is read where the window lies: no other test's window
    // may come over it.
    windowtest::OwnDisplay ownDisplay;
    ASSERT_FALSE(ownDisplay.name().empty()) << "Xvfb did not start";
    hosttest::ScopedEnvironment onIt("DISPLAY", ownDisplay.name().c_str());
    // Without the link the page stays until the window is closed.
    server.respondAt("/blocks.html", LoopbackHttpServer::response(200, blocksPage(false), "Content-Type: text/html\r\n"));
    std::vector<std::string> words = {VYR_PROGRAM, "--window"};
    std::istringstream rest(arguments());
    for (std::string word; rest >> word;)
        words.push_back(word);
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::string dataHome = "XDG_DATA_HOME=" + (folder / "data").string(), leakChecker = "LSAN_OPTIONS=" + quietLeakChecker();
    std::vector<char*> envp;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        if (variable.rfind("XDG_DATA_HOME=", 0) != 0 && variable.rfind("LSAN_OPTIONS=", 0) != 0)
            envp.push_back(*entry);
    }
    envp.push_back(dataHome.data());
    envp.push_back(leakChecker.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, VYR_PROGRAM, &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);

    // Points of the window: the page's blocks in the view over the top
    // half, their copy in the snapshot's bitmap on the stage below it.
    struct Sample {
        int32_t x, y;
        uint32_t rgb;
        const char* what;
    };
    const Sample samples[] = {
        {20, 20, 0xff0000, "the page's red block"},
        {60, 20, 0x00ff00, "the page's green block"},
        {20, 60, 0x0000ff, "the page's blue block"},
        {80, 80, 0xffffff, "the page's white"},
        {20, 20 + kWebViewDemoBitmapTop, 0xff0000, "the snapshot's red block"},
        {20, 60 + kWebViewDemoBitmapTop, 0x0000ff, "the snapshot's blue block"},
    };
    windowtest::ServerConnection display;
    ASSERT_TRUE(display.open());
    unsigned long window = 0;
    std::vector<uint32_t> shown;
    auto showsAll = [&] {
        if (shown.size() != size_t(100 * 200))
            return false;
        for (const Sample& s : samples) {
            if (shown[size_t(s.y * 100 + s.x)] != s.rgb)
                return false;
        }
        return true;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!showsAll() && std::chrono::steady_clock::now() < deadline && waitpid(pid, nullptr, WNOHANG) == 0) {
        if (!window)
            window = display.windowOfProcess(pid);
        if (window)
            shown = display.screenOver(window, 100, 200);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(window, 0u) << "the program showed no window\n" << logText();
    ASSERT_EQ(shown.size(), size_t(100 * 200)) << "the screen could not be read";
    for (const Sample& s : samples)
        EXPECT_EQ(shown[size_t(s.y * 100 + s.x)], s.rgb) << s.what << " at " << s.x << "," << s.y;
    display.askToClose(window);
    const int status = windowtest::waitForExit(pid, std::chrono::seconds(60));
    if (status < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    EXPECT_EQ(status, 0) << logText();
    const std::string blocks = server.url("/blocks.html");
    EXPECT_EQ(stagetest::tracedLines(folder / "data"),
              "locationChange " + blocks + "\n" + "complete blocks " + blocks + "\n" +
                  "snapshot ff0000 00ff00 0000ff ffffff\n")
        << logText();
}

} // namespace
} // namespace vyr
