// The main program plays the XML socket demo movie headless from the demo
// bundle, as application content, against an XML socket server of the
// test's on 127.0.0.1: the movie greets it with an XML element, each
// message the server sends (one of them split over two writes) comes back
// answered and shows as a square of the colour it names, and the server's
// close shows as the dark bar before the movie ends the application.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackSocketServer.h"
#include "tests/platform/ios/BoundedProgramRun.h"
#include "platform/ios/XmlSocketDemo.h"
#include "tests/platform/ios/ProgramFrames.h"
#include "tests/platform/ios/WrittenFrame.h"
#include "tools/scene/ScenePictures.h"

namespace vyr {
namespace {

uint32_t opaque(int32_t colour) { return 0xff000000u | uint32_t(colour); }

// Whether a line of the log begins with the text.
bool logHasLineStarting(const std::string& log, const std::string& start)
{
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(start))
            return true;
    }
    return false;
}

TEST(XmlSocketProgramTest, TheMovieTalksToAnXmlSocketServerAndShowsWhatItReceived)
{
    const std::string nul(1, '\0');
    std::string received;
    std::optional<LoopbackSocketServer> server;
    server.emplace([&](LoopbackSocketServer::Connection& connection) {
        received = connection.receive(9);
        if (received != "<hello/>" + nul)
            return;
        connection.send("0x2060d0" + nul + "0x20a0");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        connection.send("40" + nul);
        // Both answers, then the close.
        received += connection.receive(26);
    });
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / ("xml-socket-frames-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "png");
    const std::string configuration = (folder / "port.txt").string();
    std::ofstream(configuration) << server->port();
    const std::string log = (folder / "vyr.log").string();
    // The movie ends the application itself after the server's close.
    const std::string command = stagetest::boundedProgramRun(
        "SDL_VIDEODRIVER=dummy", VYR_PROGRAM,
        "--verbose --png " + (folder / "png").string() + " --automation-config " + configuration + " --bundle " +
            VYR_SCRIPTED_BUNDLE + " app:/xml-socket.swf >" + log + " 2>&1");
    ASSERT_EQ(std::system(command.c_str()), 0) << command << "; see " << log;
    server.reset();
    EXPECT_EQ(received, "<hello/>" + nul + "got 0x2060d0" + nul + "got 0x20a040" + nul);
    EXPECT_TRUE(logHasLineStarting(log, "main loop ended by the application's termination:")) << "see " << log;
    const std::vector<std::filesystem::path> shown = stagetest::framesInOrder(folder / "png");
    ASSERT_FALSE(shown.empty());
    const std::optional<scene::Picture> last = stagetest::readFramePng(shown.back().string());
    ASSERT_TRUE(last);
    ASSERT_EQ(last->width, int32_t(kXmlSocketDemoWidth));
    struct Case {
        int32_t x;
        int32_t y;
        uint32_t colour;
        const char* what;
    };
    const Case cases[] = {
        {10, 10, opaque(0x2060d0), "the first message's square"},
        {40, 10, opaque(0x20a040), "the split message's square"},
        {70, 10, opaque(0xffffff), "no third message"},
        {60, 35, opaque(kXmlSocketDemoClosed), "the close's bar"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(last->pixels[size_t(c.y) * size_t(last->width) + size_t(c.x)], c.colour)
            << c.what << " in " << shown.back() << "; see " << log;
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace vyr
