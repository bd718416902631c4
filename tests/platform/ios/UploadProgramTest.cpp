// The main program plays the upload demo movie headless as application
// content of a bundle in debug mode, so that its trace lines reach the
// trace file in the documents' "Logs" folder: the scripted user chooses a
// file in the open dialog, the movie uploads it to an HTTP server of the
// test's on 127.0.0.1 and traces the server's answer as
// "uploadCompleteData", and the server's record of the file's part holds
// the file's bytes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LoopbackHttpServer.h"
#include "tests/platform/ios/BoundedProgramRun.h"
#include "tests/platform/ios/DebugBundle.h"

namespace vyr {
namespace {

TEST(UploadProgramTest, AFileChosenInTheDialogIsUploadedAndTheAnswerTraced)
{
    LoopbackHttpServer server;
    server.respond(LoopbackHttpServer::response(200, "stored"));
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / ("upload-program-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    stagetest::layOutDebugBundle(folder / "bundle", "upload.swf");
    const char raw[] = "photo bytes\r\n--not a boundary\r\n\0\xff end";
    const std::string bytes(raw, sizeof raw - 1);
    const std::filesystem::path chosen = folder / "holiday photo.jpg";
    std::ofstream(chosen, std::ios::binary) << bytes;
    std::ofstream(folder / "user.dialogs") << "# the user picks the photo\nopen " << chosen.string() << "\n";
    std::ofstream(folder / "port.txt") << server.port();
    const std::string log = (folder / "vyr.log").string();
    // The movie ends the application itself once the server has answered.
    const std::string command = stagetest::boundedProgramRun(
        "SDL_VIDEODRIVER=dummy XDG_DATA_HOME=" + (folder / "data").string(), VYR_PROGRAM,
        "--automation-config " + (folder / "port.txt").string() + " --dialogs " + (folder / "user.dialogs").string() +
            " --bundle " + (folder / "bundle").string() + " app:/upload.swf >" + log + " 2>&1");
    ASSERT_EQ(std::system(command.c_str()), 0) << command << "; see " << log;
    EXPECT_EQ(stagetest::tracedLines(folder / "data"), "uploadCompleteData stored\n")
        << "see " << log;
    const std::vector<RecordedHttpRequest> sent = server.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].target, "/upload");
    ASSERT_TRUE(sent[0].parts.has_value());
    const std::vector<ReceivedPart>& parts = *sent[0].parts;
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].name + "=" + parts[0].data, "Filename=holiday photo.jpg");
    EXPECT_EQ(parts[1].name, "Filedata");
    EXPECT_EQ(parts[1].fileName.value_or(""), "holiday photo.jpg");
    EXPECT_EQ(parts[1].data, bytes);
    EXPECT_EQ(parts[2].name + "=" + parts[2].data, "Upload=Submit Query");
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace vyr
